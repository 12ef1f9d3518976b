// Frames of encapsulated pixel data; see encapsulated_frames.h.
#include "encapsulated_frames.h"

namespace morvel {

namespace {

using Frames = std::vector<std::vector<DCT_Fragment>>;

// Frame i is fragments[starts[i]] up to the fragment before starts[i + 1].
Frames framesFromStarts(const std::vector<DCT_Fragment>& fragments,
                        const std::vector<std::size_t>& starts) {
    // Each frame is a copy of its range of fragments. With starts {0, 2} over three fragments,
    // frame 0 holds fragments 0 and 1 and frame 1 holds fragment 2.
    Frames frames;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // The last start's frame runs to the end of the fragment list.
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : fragments.size();
        frames.emplace_back(fragments.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                            fragments.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return frames;
}

// Fragment indices at which the table's frames start; empty when the table does not point
// exactly at item tags in increasing order, beginning with the first fragment.
std::vector<std::size_t> startsFromOffsetTable(const std::vector<DCT_Fragment>& fragments,
                                               const std::vector<std::uint32_t>& offsetTable) {
    // The table's own item is not among the fragments, so fragments[0] is the first item after it,
    // and entry 0 points at that item's tag, 8 bytes before its value.
    const std::uint64_t base = fragments.front().offset - 8ULL;
    std::vector<std::size_t> starts;
    std::size_t j = 0;
    for (const std::uint32_t entry : offsetTable) {
        const std::uint64_t itemTag = base + entry;
        // j never moves back, so an entry smaller than the one before it lands on a later tag and
        // does not match. Example: fragment values at 1008, 1516 and 2024 have tags at 1000, 1508
        // and 2016, and table {0, 1016} gives starts {0, 2}.
        while (j < fragments.size() && fragments[j].offset - 8ULL < itemTag) {
            ++j;
        }
        // A repeated entry would give an empty frame, so it rejects the whole table like a missing
        // tag does.
        if (j == fragments.size() || fragments[j].offset - 8ULL != itemTag ||
            (!starts.empty() && starts.back() == j)) {
            return {};
        }
        starts.push_back(j);
    }
    if (starts.empty() || starts.front() != 0) {
        return {};
    }
    return starts;
}

} // namespace

Frames splitIntoFrames(const std::vector<DCT_Fragment>& fragments,
                       const std::vector<std::uint32_t>& offsetTable, int frameCount,
                       const std::function<bool(const DCT_Fragment&)>& startsImage) {
    if (fragments.empty()) {
        return {};
    }
    if (!offsetTable.empty()) {
        const auto starts = startsFromOffsetTable(fragments, offsetTable);
        if (!starts.empty()) {
            return framesFromStarts(fragments, starts);
        }
    }
    // A frame count of 1 or less means one frame.
    const std::size_t frames = frameCount > 1 ? static_cast<std::size_t>(frameCount) : 1;
    // With no more fragments than frames, each fragment is a frame: 2 fragments and 3 frames give
    // 2 frames.
    if (frames > 1 && fragments.size() <= frames) {
        std::vector<std::size_t> each(fragments.size());
        for (std::size_t i = 0; i < each.size(); ++i) {
            each[i] = i;
        }
        return framesFromStarts(fragments, each);
    }
    if (frames > 1) {
        std::vector<std::size_t> starts;
        // The scan stops once it holds one start more than the frame count, since the count can
        // then no longer match.
        for (std::size_t i = 0; i < fragments.size() && starts.size() <= frames; ++i) {
            if (startsImage(fragments[i])) {
                starts.push_back(i);
            }
        }
        if (starts.size() == frames && starts.front() == 0) {
            return framesFromStarts(fragments, starts);
        }
    }
    // When nothing else matches, all fragments form one frame.
    return {fragments};
}

} // namespace morvel
