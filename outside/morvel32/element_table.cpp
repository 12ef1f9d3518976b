// Identifier <-> tag lookup for ElementIdType; the table is the contract's X-macro list, which
// is in ascending tag order, so a tag is found by binary search.
#include "contracts/morvel32.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

constexpr std::uint32_t kTags[] = {
#define MORVEL32_TAG(group, element, keyword) (std::uint32_t{group} << 16) | (element),
    MORVEL32_ELEMENT_TABLE(MORVEL32_TAG)
#undef MORVEL32_TAG
};
static_assert(std::size(kTags) == dcElementIdTypeCount);

} // namespace

extern "C" int dcFindElementIdType(unsigned short group, unsigned short element) {
    const std::uint32_t tag = (std::uint32_t{group} << 16) | element;
    const auto* found = std::lower_bound(std::begin(kTags), std::end(kTags), tag);
    return found != std::end(kTags) && *found == tag ? static_cast<int>(found - kTags) : -1;
}

extern "C" int dcGetElementTag(int id, unsigned short* group, unsigned short* element) {
    if (id < 0 || id >= dcElementIdTypeCount) {
        return 0;
    }
    if (group) {
        *group = static_cast<unsigned short>(kTags[id] >> 16);
    }
    if (element) {
        *element = static_cast<unsigned short>(kTags[id] & 0xFFFF);
    }
    return 1;
}
