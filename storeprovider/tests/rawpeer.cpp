/*
 * Writes DICOM upper layer messages by hand on a blocking loopback TCP socket. Free helpers encode
 * little-endian element fields and big-endian PDU and item lengths. RawPeer sends an
 * A-ASSOCIATE-RQ, P-DATA-TF PDUs and an A-RELEASE-RQ, and reads replies by the length in each PDU
 * header. The usual order is construct, associate, sendStoreCommand, sendDataSet, readStoreStatus,
 * release; stopping after any step leaves the provider with a partial exchange. Every PDV goes on
 * presentation context 1, the CT context that associate proposes.
 */
#include "rawpeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nimbre::test {
namespace {

constexpr const char* kCt = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kVerification = "1.2.840.10008.1.1";
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
// Data bytes per PDV; each P-DATA-TF body is then at most 16006 bytes, with 6 bytes of PDV header.
constexpr std::size_t kMaxFragment = 16000;

// Low byte first. le32 puts the low half first, so le32(0x12345678) gives 78 56 34 12.
Bytes le16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}
Bytes le32(std::uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
Bytes be16(unsigned v) {
    return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)};
}
Bytes be32(std::uint32_t v) {
    return be16(v >> 16) + be16(v & 0xFFFF);
}
// DICOM values need even lengths. kCt has 25 characters and becomes 26 with a trailing NUL.
Bytes even(Bytes text, char pad) {
    if (text.size() % 2)
        text += pad;
    return text;
}
// AE titles are exactly 16 bytes: shorter ones are space padded, longer ones cut.
Bytes title(const std::string& ae) {
    Bytes t = ae;
    t.resize(16, ' ');
    return t;
}
// Item layout: type, a zero reserved byte, a 16-bit big-endian length and the body. A body over
// 65535 bytes wraps the length.
Bytes item(unsigned char type, const Bytes& body) {
    return Bytes(1, static_cast<char>(type)) + Bytes(1, '\0') + be16(static_cast<unsigned>(body.size())) + body;
}
// Presentation context item: ID, three reserved bytes, an abstract syntax sub-item and one
// transfer syntax sub-item, always explicit VR little endian.
Bytes presentationContext(unsigned char id, const char* abstractSyntax) {
    Bytes body = Bytes(1, static_cast<char>(id)) + Bytes(3, '\0');
    body += item(0x30, abstractSyntax);
    body += item(0x40, kExplicitLittle);
    return item(0x20, body);
}
// Like item, but with a 32-bit length.
Bytes pdu(unsigned char type, const Bytes& body) {
    return Bytes(1, static_cast<char>(type)) + Bytes(1, '\0') + be32(static_cast<std::uint32_t>(body.size())) + body;
}

} // namespace

// Tag, 32-bit length, value. Command sets use this encoding.
Bytes implicitElement(std::uint16_t group, std::uint16_t element, const Bytes& value) {
    return le16(group) + le16(element) + le32(static_cast<std::uint32_t>(value.size())) + value;
}

Bytes explicitElement(std::uint16_t group, std::uint16_t element, const char* vr,
                      const Bytes& value) {
    // Short explicit form with a 16-bit length, valid only for VRs that use it. Values over 65535
    // bytes wrap the length.
    return le16(group) + le16(element) + vr + le16(static_cast<unsigned>(value.size())) + value;
}

Bytes explicitLongHeader(std::uint16_t group, std::uint16_t element, const char* vr,
                         std::uint32_t length) {
    // Long explicit form: VR, two zero bytes, then a 32-bit length. 0xFFFFFFFF marks undefined
    // length.
    return le16(group) + le16(element) + vr + Bytes(2, '\0') + le32(length);
}

Bytes ctDataSetStart(const std::string& instance) {
    return explicitElement(0x0008, 0x0016, "UI", even(kCt, '\0')) +
           explicitElement(0x0008, 0x0018, "UI", even(instance, '\0'));
}

// Each level opens an SQ and an item, both of undefined length, and closes them in reverse order.
// Two levels give SQ item SQ item itemEnd seqEnd itemEnd seqEnd. Zero or fewer levels give
// nothing.
Bytes nestedSequences(int levels) {
    const Bytes itemStart = le16(0xFFFE) + le16(0xE000) + le32(0xFFFFFFFF);
    const Bytes itemEnd = le16(0xFFFE) + le16(0xE00D) + le32(0);
    const Bytes sequenceEnd = le16(0xFFFE) + le16(0xE0DD) + le32(0);
    Bytes open, close;
    for (int i = 0; i < levels; ++i) {
        open += explicitLongHeader(0x0008, 0x1115, "SQ", 0xFFFFFFFF) + itemStart;
        close += itemEnd + sequenceEnd;
    }
    return open + close;
}

RawPeer::RawPeer(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // errno is read right after connect; refused_ is set only for ECONNREFUSED, not for other
    // failures.
    refused_ = !connected_ && errno == ECONNREFUSED;
}

RawPeer::~RawPeer() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawPeer::sendAll(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error, not a SIGPIPE that ends the
        // test process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool RawPeer::readExactly(std::size_t count, Bytes& out) {
    out.assign(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        // Each wait lasts up to 30 s. On a timeout, error or end of stream it returns false, with
        // `out` only partly filled.
        pollfd wait{fd_, POLLIN, 0};
        if (::poll(&wait, 1, 30000) <= 0)
            return false;
        const ssize_t n = ::recv(fd_, out.data() + got, count - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool RawPeer::readPdu(unsigned char& type, Bytes& body) {
    Bytes header;
    if (!readExactly(6, header))
        return false;
    type = static_cast<unsigned char>(header[0]);
    const auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(header[i])); };
    // The length is the big-endian 32 bits in header bytes 2 to 5.
    return readExactly(b(2) << 24 | b(3) << 16 | b(4) << 8 | b(5), body);
}

bool RawPeer::associate() {
    // A-ASSOCIATE-RQ body: protocol version 1, two reserved bytes, called and calling titles and
    // 32 reserved bytes. Then come the application context, two presentation contexts and user
    // information with maximum length 16384 and an implementation class UID.
    Bytes body = be16(1) + Bytes(2, '\0') + title("ANY-SCP") + title("RAWPEER") + Bytes(32, '\0');
    body += item(0x10, "1.2.840.10008.3.1.1.1");
    body += presentationContext(1, kCt);
    body += presentationContext(3, kVerification);
    body += item(0x50, item(0x51, be32(16384)) + item(0x52, "1.2.999.5.71.3.9.7"));
    if (!sendAll(pdu(0x01, body)))
        return false;
    unsigned char type = 0;
    Bytes answer;
    // Only type 0x02 (A-ASSOCIATE-AC) counts. Which contexts were accepted is not checked.
    return readPdu(type, answer) && type == 0x02;
}

bool RawPeer::sendPdv(unsigned char control, const Bytes& fragment) {
    // The PDV length covers the context ID byte, the control byte and the fragment. In control,
    // bit 0x01 marks a command and 0x02 the last fragment.
    const Bytes pdv = be32(static_cast<std::uint32_t>(fragment.size() + 2)) + Bytes(1, '\x01') +
                      Bytes(1, static_cast<char>(control)) + fragment;
    return sendAll(pdu(0x04, pdv));
}

bool RawPeer::sendStoreCommand(const std::string& instance) {
    // Command field 0x0001 is C-STORE-RQ and message ID is 7. Data set type 0x0000 announces a
    // data set; 0x0101 would mean none.
    Bytes elements = implicitElement(0x0000, 0x0002, even(kCt, '\0')) +
                     implicitElement(0x0000, 0x0100, le16(0x0001)) +
                     implicitElement(0x0000, 0x0110, le16(7)) +
                     implicitElement(0x0000, 0x0700, le16(0)) +
                     implicitElement(0x0000, 0x0800, le16(0x0000)) +
                     implicitElement(0x0000, 0x1000, even(instance, '\0'));
    // The group length element holds the byte count of the elements after it.
    const Bytes command =
        implicitElement(0x0000, 0x0000, le32(static_cast<std::uint32_t>(elements.size()))) +
        elements;
    // 0x03: a command, complete in this one fragment.
    return sendPdv(0x03, command);
}

bool RawPeer::sendDataSet(const Bytes& bytes, bool finish) {
    // 40000 bytes go as 16000, 16000 and 8000, with only the third marked last. An empty data set
    // still sends one empty PDV. With `finish` false nothing is marked last, so the message stays
    // open.
    for (std::size_t at = 0; at < bytes.size() || (at == 0 && bytes.empty()); at += kMaxFragment) {
        const Bytes fragment = bytes.substr(at, kMaxFragment);
        const bool last = finish && at + kMaxFragment >= bytes.size();
        if (!sendPdv(last ? 0x02 : 0x00, fragment))
            return false;
        if (bytes.empty())
            break;
    }
    return true;
}

int RawPeer::readStoreStatus() {
    unsigned char type = 0;
    Bytes body;
    // Six bytes are skipped: the PDV length, context ID and control byte.
    if (!readPdu(type, body) || type != 0x04 || body.size() < 6)
        return -1;
    // One PDV carrying the whole response command: find (0000,0900).
    const Bytes command = body.substr(6);
    // Walks implicit elements by their 32-bit lengths. Only (0000,0900) with length 2 yields the
    // status; a length past the end stops the walk with -1.
    for (std::size_t at = 0; at + 8 <= command.size();) {
        const auto u16 = [&](std::size_t i) {
            return static_cast<unsigned>(static_cast<unsigned char>(command[i])) |
                   static_cast<unsigned>(static_cast<unsigned char>(command[i + 1])) << 8;
        };
        const std::uint32_t length = u16(at + 4) | std::uint32_t{u16(at + 6)} << 16;
        if (u16(at) == 0x0000 && u16(at + 2) == 0x0900 && length == 2 && at + 10 <= command.size())
            return static_cast<int>(u16(at + 8));
        at += 8 + length;
    }
    return -1;
}

bool RawPeer::release() {
    // A-RELEASE-RQ with its 4 reserved bytes; only A-RELEASE-RP (0x06) counts as success.
    if (!sendAll(pdu(0x05, Bytes(4, '\0'))))
        return false;
    unsigned char type = 0;
    Bytes body;
    return readPdu(type, body) && type == 0x06;
}

bool RawPeer::closedByProvider(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wait{fd_, POLLIN, 0};
        // Polls in 100 ms slices and throws away any data received. A recv of zero (close) or less
        // (reset or error) counts as closed.
        if (::poll(&wait, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                return true;
        }
    }
    return false;
}

} // namespace nimbre::test
