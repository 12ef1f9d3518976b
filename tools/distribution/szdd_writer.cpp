/*
 * Writes SZDD files: a fixed header carrying the uncompressed length, then LZSS items that a
 * 4096-byte ring-window expander decodes. szddCompress finds matches greedily through hash chains
 * keyed on three bytes: head holds the latest position for each hash and previous links each
 * position to the one before it. It emits a reference or a literal through ItemWriter, then adds
 * every consumed position to the chains. szddCompressFile reads the whole source into memory,
 * compresses it and writes the target, deleting the target when the write fails.
 */
#include "tools/distribution/szdd_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace distribution {
namespace {

constexpr unsigned kWindowMask = 4095;
// Input offset 0 corresponds to window position 4080, and later offsets wrap through kWindowMask.
constexpr unsigned kWindowStart = 4096 - 16;
constexpr std::size_t kMinMatch = 3;
// Match lengths 3 to 18 fit the four-bit length field, stored as length - 3.
constexpr std::size_t kMaxMatch = 18;
// Back references stay well inside the 4096-byte window of the expander.
constexpr std::size_t kMaxDistance = 4096 - kMaxMatch;
// Bounds the search per position; longer chains barely improve the ratio.
constexpr int kMaxChain = 64;
constexpr std::size_t kHashSize = 1 << 14;
// Marks an empty bucket in head, or the end of a chain in previous.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Mixes the three bytes at i into a 14-bit bucket; every caller first makes sure that i + 2 lies
// inside the input.
std::size_t hashAt(std::string_view in, std::size_t i) {
    auto byte = [&](std::size_t k) { return std::size_t(static_cast<unsigned char>(in[k])); };
    return ((byte(i) << 8) ^ (byte(i + 1) << 4) ^ byte(i + 2)) & (kHashSize - 1);
}

// Items are grouped by eight behind one flag byte: bit set for a literal, clear for a reference.
class ItemWriter {
public:
    explicit ItemWriter(std::string& out) : out_(out) {}
    void literal(char byte) {
        startItem(true);
        out_.push_back(byte);
    }
    void reference(std::size_t source, std::size_t length) {
        startItem(false);
        // The 12-bit window position is split: its low eight bits fill the first byte, and its
        // high four bits share the second byte with length - 3. Example: source 300 with length 5
        // gives (4080 + 300) & 4095 = 0x11D, so the bytes are 0x1D and 0x12.
        unsigned pos = unsigned(kWindowStart + source) & kWindowMask;
        out_.push_back(static_cast<char>(pos & 0xFF));
        out_.push_back(static_cast<char>(((pos >> 4) & 0xF0) | unsigned(length - kMinMatch)));
    }

private:
    void startItem(bool literal) {
        // A new group starts after every eight items with a zeroed flag byte whose offset is kept.
        // Because items_ starts at 8, the first item also opens a group.
        if (items_ == 8) {
            flagAt_ = out_.size();
            out_.push_back(0);
            items_ = 0;
        }
        // Only literals set their bit; the bit for a reference stays at the zero the flag byte was
        // written with.
        if (literal)
            out_[flagAt_] = static_cast<char>(static_cast<unsigned char>(out_[flagAt_]) |
                                              1u << items_);
        ++items_;
    }

    std::string& out_;
    std::size_t flagAt_ = 0;
    unsigned items_ = 8;
};

} // namespace

std::string szddCompress(std::string_view in) {
    // After the fixed bytes come the length as four little-endian bytes, lowest first.
    std::string out = {'S', 'Z', 'D', 'D', '\x88', '\xF0', '\x27', '\x33', 'A', '\0'};
    auto size = static_cast<std::uint32_t>(in.size());
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((size >> shift) & 0xFF));

    std::vector<std::size_t> head(kHashSize, kNone);
    std::vector<std::size_t> previous(in.size(), kNone);
    auto insert = [&](std::size_t i) {
        // The last two positions have no three bytes to hash, so they never enter the chains.
        if (i + kMinMatch > in.size())
            return;
        std::size_t h = hashAt(in, i);
        previous[i] = head[h];
        head[h] = i;
    };

    ItemWriter items(out);
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t bestLength = 0, bestSource = 0;
        // With fewer than three bytes left, only a literal can be written.
        if (i + kMinMatch <= in.size()) {
            std::size_t limit = std::min(kMaxMatch, in.size() - i);
            int chain = kMaxChain;
            // Chains run from newest to oldest. The walk stops at the end of a chain, at a
            // candidate more than kMaxDistance back (older ones lie farther still), or after 64
            // candidates.
            for (std::size_t j = head[hashAt(in, i)]; j != kNone && i - j <= kMaxDistance && chain--;
                 j = previous[j]) {
                std::size_t length = 0;
                // j + length may reach i and beyond, so a match can overlap what it copies. In a
                // run of 'z' bytes, the match at i = 1 takes its source at j = 0.
                while (length < limit && in[j + length] == in[i + length])
                    ++length;
                // With strict >, the newest and nearest candidate wins among equal lengths.
                if (length > bestLength) {
                    bestLength = length;
                    bestSource = j;
                    if (length == limit)
                        break;
                }
            }
        }
        std::size_t step = 1;
        if (bestLength >= kMinMatch) {
            items.reference(bestSource, bestLength);
            step = bestLength;
        } else {
            items.literal(in[i]);
        }
        // Every position a reference covers also enters the chains, so later matches can start
        // inside it.
        for (std::size_t k = 0; k < step; ++k)
            insert(i + k);
        i += step;
    }
    return out;
}

bool szddCompressFile(const std::string& source, const std::string& target) {
    std::ifstream input(source, std::ios::binary);
    if (!input)
        return false;
    std::string content{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    // Stopping at end of file is normal here; only bad() marks a failed read.
    if (input.bad())
        return false;
    std::string compressed = szddCompress(content);
    {
        std::ofstream output(target, std::ios::binary | std::ios::trunc);
        if (output.write(compressed.data(), std::streamsize(compressed.size())) && output.flush())
            return true;
    }
    // The stream was closed at the end of the block above, so the partly written target can now be
    // removed.
    std::remove(target.c_str());
    return false;
}

} // namespace distribution
