/*
 * Codes one row as PackBits, scanning from left to right. At each byte it counts the equal bytes
 * ahead. Runs of three or more go out as a run packet, and everything else gathers into literal
 * packets that putLiteral flushes.
 */
#include "packbits.h"

#include <algorithm>

namespace gravon {
namespace {

constexpr std::size_t kMaxPacket = 128;
constexpr std::size_t kShortestRun = 3;

void putLiteral(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    if (bytes.empty())
        return;
    out.push_back(static_cast<std::uint8_t>(bytes.size() - 1));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

void packBitsRow(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out) {
    std::size_t literalStart = 0;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t run = 1;
        while (i + run < row.size() && run < kMaxPacket && row[i + run] == row[i])
            ++run;
        if (run >= kShortestRun) {
            putLiteral(row.subspan(literalStart, i - literalStart), out);
            // The run count is stored as 1 - n: five equal bytes give -4, stored as 0xFC, followed
            // by the byte itself.
            out.push_back(static_cast<std::uint8_t>(1 - static_cast<int>(run)));
            out.push_back(row[i]);
            i += run;
            literalStart = i;
            continue;
        }
        ++i;
        // A literal that reaches 128 bytes is flushed so that its count still fits the packet
        // header.
        if (i - literalStart == kMaxPacket) {
            putLiteral(row.subspan(literalStart, kMaxPacket), out);
            literalStart = i;
        }
    }
    putLiteral(row.subspan(literalStart), out);
}

} // namespace gravon
