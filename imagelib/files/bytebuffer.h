// A file image built in memory before it is written in one go: the GIF and PICT writers put
// their fields in the byte order of their format.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace gravon {

class ByteBuffer {
public:
    std::vector<std::uint8_t> bytes;

    void put8(unsigned value) { bytes.push_back(static_cast<std::uint8_t>(value)); }
    void putText(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
    void put16le(unsigned value) {
        put8(value);
        put8(value >> 8);
    }
    void put16be(unsigned value) {
        put8(value >> 8);
        put8(value);
    }
    void put32be(std::uint32_t value) {
        put16be(value >> 16);
        put16be(value);
    }
};

} // namespace gravon
