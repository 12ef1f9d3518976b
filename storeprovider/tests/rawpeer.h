// A peer that speaks the DICOM upper layer byte by byte on a plain socket, for what no toolkit
// sender produces: data sets nested or sized to hurt, a peer that stops mid-message, a peer
// that never sends its request.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace nimbre::test {

using Bytes = std::string;

// Implicit and explicit VR little endian encodings of single elements.
Bytes implicitElement(std::uint16_t group, std::uint16_t element, const Bytes& value);
Bytes explicitElement(std::uint16_t group, std::uint16_t element, const char* vr,
                      const Bytes& value);
Bytes explicitLongHeader(std::uint16_t group, std::uint16_t element, const char* vr,
                         std::uint32_t length);
// The start of a CT data set in explicit VR little endian: SOP Class and Instance UID.
Bytes ctDataSetStart(const std::string& instance);
// `levels` undefined-length sequences, each in the one item of the one outside it.
Bytes nestedSequences(int levels);

class RawPeer {
public:
    // Connects to 127.0.0.1:`port`; nothing is sent yet.
    explicit RawPeer(int port);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool connected() const { return fd_ >= 0 && connected_; }
    // The connection was refused: nothing listens on the port.
    bool refused() const { return refused_; }
    // Requests an association proposing CT Image Storage (context 1) in explicit VR little
    // endian and Verification (context 3); true when it is accepted.
    bool associate();
    // A C-STORE-RQ command for CT Image Storage, as one PDV.
    bool sendStoreCommand(const std::string& instance);
    // Data set bytes as PDVs of at most 16000 bytes; the last one marked last when `finish`.
    bool sendDataSet(const Bytes& bytes, bool finish = true);
    // The status of the next C-STORE-RSP, or -1 when none arrives.
    int readStoreStatus();
    bool release();
    // True when the provider closed the connection (or reset it) within `timeout`.
    bool closedByProvider(std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    bool sendAll(const Bytes& bytes);
    bool readExactly(std::size_t count, Bytes& out);
    // The next PDU: its type and its body.
    bool readPdu(unsigned char& type, Bytes& body);
    bool sendPdv(unsigned char control, const Bytes& fragment);

    int fd_ = -1;
    bool connected_ = false;
    bool refused_ = false;
};

} // namespace nimbre::test
