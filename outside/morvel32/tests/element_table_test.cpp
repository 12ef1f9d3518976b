// ElementIdType: ascending tag order, the identifiers other deliverables rely on, and the
// tag <-> identifier round trip.
#include "contracts/morvel32.h"

#include <gtest/gtest.h>

namespace {

// Packs group and element into one number, with the group in the high half. For example,
// (0x0010,0x0020) becomes 0x00100020, so numeric order is the same as tag order.
unsigned tagOf(int id) {
    unsigned short group = 0, element = 0;
    EXPECT_TRUE(dcGetElementTag(id, &group, &element)) << id;
    return (unsigned{group} << 16) | element;
}

TEST(ElementTable, IsInStrictlyAscendingTagOrderAndRoundTrips) {
    // Strictly rising tags across consecutive identifiers also rule out two identifiers sharing
    // one tag. Looking up each identifier's own tag must give that identifier back.
    for (int id = 0; id < dcElementIdTypeCount; ++id) {
        const unsigned tag = tagOf(id);
        if (id > 0) {
            EXPECT_LT(tagOf(id - 1), tag) << "identifier " << id;
        }
        EXPECT_EQ(dcFindElementIdType(static_cast<unsigned short>(tag >> 16),
                                      static_cast<unsigned short>(tag & 0xFFFF)),
                  id);
    }
}

TEST(ElementTable, PinsTheIdentifiersOtherDeliverablesStore) {
    struct Pinned {
        unsigned short group, element;
        int id;
    };
    // Fixed pairs of tag and identifier; these identifiers must stay the same whenever the table
    // changes.
    const Pinned pinned[] = {{0x0010, 0x0010, 158}, {0x0010, 0x0020, 159}, {0x0010, 0x0030, 161},
                             {0x0010, 0x0040, 163}, {0x0008, 0x0060, 100}, {0x0020, 0x000D, 373},
                             {0x0020, 0x000E, 374}, {0x0008, 0x0018, 80}};
    for (const Pinned& p : pinned) {
        EXPECT_EQ(dcFindElementIdType(p.group, p.element), p.id)
            << std::hex << p.group << "," << p.element;
    }
}

TEST(ElementTable, CoversTheAttributesTheSuiteReadsAndLeavesOutOffsetsAndRetiredPalettes) {
    const unsigned short used[][2] = {
        {0x0002, 0x0010}, {0x0004, 0x1220}, {0x0004, 0x1430}, {0x0004, 0x1500}, {0x0004, 0x1511},
        {0x0008, 0x0020}, {0x0008, 0x0070}, {0x0008, 0x103E}, {0x0018, 0x1063}, {0x0018, 0x5100},
        {0x0020, 0x0013}, {0x0020, 0x0032}, {0x0028, 0x0004}, {0x0028, 0x0008}, {0x0028, 0x0034},
        {0x0028, 0x1053}, {0x0028, 0x1101}, {0x0028, 0x1203}, {0x7FE0, 0x0010}};
    for (const auto& tag : used) {
        EXPECT_GE(dcFindElementIdType(tag[0], tag[1]), 0) << std::hex << tag[0] << "," << tag[1];
    }
    // Tags the table must not hold; -1 is the lookup's answer for any tag outside it.
    const unsigned short outside[][2] = {{0x0004, 0x1200}, {0x0004, 0x1400}, {0x0004, 0x1420},
                                         {0x0028, 0x1111}, {0x0028, 0x1211}, {0x0028, 0x1213},
                                         {0x0009, 0x0010}, {0xFFFF, 0xFFFF}};
    for (const auto& tag : outside) {
        EXPECT_EQ(dcFindElementIdType(tag[0], tag[1]), -1) << std::hex << tag[0] << "," << tag[1];
    }
    // Out-of-range identifiers must be rejected before the null output pointers are used.
    EXPECT_FALSE(dcGetElementTag(-1, nullptr, nullptr));
    EXPECT_FALSE(dcGetElementTag(dcElementIdTypeCount, nullptr, nullptr));
}

} // namespace
