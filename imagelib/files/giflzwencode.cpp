#include "giflzw.h"

#include <array>

namespace gravon {
namespace {

constexpr int kHashSize = 5003;
constexpr int kHashShift = 4;
constexpr int kTableLimit = 4096;
constexpr int kMaxCodeWidth = 12;
constexpr std::size_t kMaxSubBlock = 254;

// Packs codes least significant bit first and cuts the bytes into counted sub-blocks.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void put(int code, int width) {
        accumulator_ |= std::uint32_t(code) << bits_;
        bits_ += width;
        while (bits_ >= 8) {
            putByte(static_cast<std::uint8_t>(accumulator_));
            accumulator_ >>= 8;
            bits_ -= 8;
        }
    }

    // Pending bits, the last sub-block and the zero-length block that ends the data.
    void finish() {
        if (bits_ > 0)
            putByte(static_cast<std::uint8_t>(accumulator_));
        accumulator_ = 0;
        bits_ = 0;
        flushBlock();
        out_.push_back(0);
    }

private:
    void putByte(std::uint8_t byte) {
        block_[blockBytes_++] = byte;
        if (blockBytes_ == kMaxSubBlock)
            flushBlock();
    }
    void flushBlock() {
        if (blockBytes_ == 0)
            return;
        out_.push_back(static_cast<std::uint8_t>(blockBytes_));
        out_.insert(out_.end(), block_.begin(), block_.begin() + static_cast<long>(blockBytes_));
        blockBytes_ = 0;
    }

    std::vector<std::uint8_t>& out_;
    std::array<std::uint8_t, kMaxSubBlock> block_{};
    std::size_t blockBytes_ = 0;
    std::uint32_t accumulator_ = 0;
    int bits_ = 0;
};

// Open addressing over (pixel << 12) + prefix: each string already coded maps to its code.
class StringTable {
public:
    StringTable() { clear(); }
    void clear() { keys_.fill(-1); }

    // The slot of `key`: either holding it or the empty one where it belongs.
    int find(std::int32_t key, int pixel, int prefix) const {
        int index = (pixel << kHashShift) ^ prefix;
        const int displacement = index == 0 ? 1 : kHashSize - index;
        while (keys_[static_cast<std::size_t>(index)] >= 0 &&
               keys_[static_cast<std::size_t>(index)] != key) {
            index -= displacement;
            if (index < 0)
                index += kHashSize;
        }
        return index;
    }
    bool holds(int slot, std::int32_t key) const {
        return keys_[static_cast<std::size_t>(slot)] == key;
    }
    int code(int slot) const { return codes_[static_cast<std::size_t>(slot)]; }
    void insert(int slot, std::int32_t key, int code) {
        keys_[static_cast<std::size_t>(slot)] = key;
        codes_[static_cast<std::size_t>(slot)] = static_cast<std::uint16_t>(code);
    }

private:
    std::array<std::int32_t, kHashSize> keys_;
    std::array<std::uint16_t, kHashSize> codes_{};
};

} // namespace

void encodeGifLzw(int codeSize, std::span<const std::uint8_t> pixels,
                  std::vector<std::uint8_t>& out) {
    const int clearCode = 1 << codeSize;
    const int endCode = clearCode + 1;
    const int initialWidth = codeSize + 1;
    CodeWriter writer(out);
    StringTable table;
    int width = initialWidth;
    int nextFree = clearCode + 2;
    // The decoder widens its codes one code later than the encoder adds the entry that needs
    // it, so the width follows the entries made before each code is written.
    auto emit = [&](int code) {
        writer.put(code, width);
        if (nextFree > (1 << width) - 1 && width < kMaxCodeWidth)
            ++width;
    };

    writer.put(clearCode, width);
    if (pixels.empty()) {
        writer.put(endCode, width);
        writer.finish();
        return;
    }
    int prefix = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const int pixel = pixels[i];
        const std::int32_t key = (std::int32_t{pixel} << 12) + prefix;
        const int slot = table.find(key, pixel, prefix);
        if (table.holds(slot, key)) {
            prefix = table.code(slot);
            continue;
        }
        emit(prefix);
        prefix = pixel;
        if (nextFree < kTableLimit) {
            table.insert(slot, key, nextFree++);
        } else {
            emit(clearCode);
            table.clear();
            nextFree = clearCode + 2;
            width = initialWidth;
        }
    }
    emit(prefix);
    emit(endCode);
    writer.finish();
}

} // namespace gravon
