/*
 * StructureGuard follows the tag-and-length framing of a DICOM data set whose bytes arrive in
 * pieces of any size, keeping no values. It gathers each 8- or 12-byte element header in header_
 * and interprets it by the innermost level on open_: an item (the data set itself at the bottom),
 * a sequence, or Pixel Data fragments. Each header either opens a new level or sets skip_ so the
 * value is passed over, either byte by byte in follow or all at once through skip. Depth, element
 * count and declared ends are checked as levels open, and the first failure stays in verdict_ and
 * halts following. suspend judges what is still open when input ends.
 */
#include "structureguard.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace korva {
namespace {

// The all-ones length that marks a value ended by a delimiter instead of a count.
constexpr std::uint32_t kUndefinedLength = 0xFFFFFFFF;
constexpr std::uint16_t kItemGroup = 0xFFFE;
constexpr std::uint16_t kItem = 0xE000;
constexpr std::uint16_t kItemDelimiter = 0xE00D;
constexpr std::uint16_t kSequenceDelimiter = 0xE0DD;

// Only two bytes are compared, because a VR taken from a header has no terminator.
bool isOneOf(const char* vr, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const char* v) { return std::memcmp(v, vr, 2) == 0; });
}

// In explicit VR these VRs have a 16-bit length at bytes 6 and 7.
bool isShortVR(const char* vr) {
    return isOneOf(vr, {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO",
                        "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US"});
}

// These VRs have two reserved bytes and then a 32-bit length at bytes 8 to 11.
bool isLongVR(const char* vr) {
    return isOneOf(vr, {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT",
                        "UV"});
}

} // namespace

const char* describe(StructureVerdict verdict) {
    switch (verdict) {
    case StructureVerdict::Fine:
        return "well formed";
    case StructureVerdict::TooDeep:
        return "sequences nested too deep";
    case StructureVerdict::TooLarge:
        return "larger than allowed";
    case StructureVerdict::Malformed:
        return "element structure cannot be followed";
    }
    return "";
}

StructureGuard::StructureGuard(bool explicitVR, bool bigEndian, StructureLimits limits)
    : limits_(limits) {
    // The bottom entry is the data set, with no end; closeEnded stops at one entry and itemElement
    // refuses delimiters at that level, so it is never popped.
    open_.push_back({Kind::Item, kOpenEnded, explicitVR, bigEndian});
}

// Bytes 08 00 read as 0x0008 in little endian and as 0x0800 in big endian.
std::uint16_t StructureGuard::u16(std::size_t at, bool bigEndian) const {
    return bigEndian ? static_cast<std::uint16_t>(header_[at] << 8 | header_[at + 1])
                     : static_cast<std::uint16_t>(header_[at + 1] << 8 | header_[at]);
}

std::uint32_t StructureGuard::u32(std::size_t at, bool bigEndian) const {
    return bigEndian ? std::uint32_t{u16(at, true)} << 16 | u16(at + 2, true)
                     : std::uint32_t{u16(at + 2, false)} << 16 | u16(at, false);
}

StructureVerdict StructureGuard::follow(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Each pass first uses up any pending skip, then closes ended levels at an element boundary,
    // then fills the header.
    while (verdict_ == StructureVerdict::Fine && !stopped_) {
        if (skip_ > 0) {
            if (length == 0)
                break;
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, length));
            skip(take);
            bytes += take;
            length -= take;
            continue;
        }
        // An element boundary is an empty header with no peek in progress; only there can a
        // level's end have been reached.
        if (have_ == 0 && !peeking_) {
            closeEnded();
            if (verdict_ != StructureVerdict::Fine)
                break;
        }
        if (length == 0)
            break;
        // A header split across two calls is continued here; want_ - have_ bytes are still
        // missing.
        const std::size_t take = std::min(want_ - have_, length);
        std::memcpy(header_ + have_, bytes, take);
        have_ += take;
        offset_ += take;
        bytes += take;
        length -= take;
        if (have_ == want_)
            interpret();
    }
    // offset_ includes skipped bytes, so large values count toward maxBytes too; TooLarge is set
    // only if nothing failed before it.
    if (offset_ > limits_.maxBytes && verdict_ == StructureVerdict::Fine)
        fail(StructureVerdict::TooLarge);
    return verdict_;
}

StructureVerdict StructureGuard::suspend() {
    // Ended levels are closed only when no element is part-way read.
    const bool betweenElements = have_ == 0 && !peeking_ && skip_ == 0;
    if (betweenElements)
        closeEnded();
    for (std::size_t i = 0; i < open_.size() && verdict_ == StructureVerdict::Fine; ++i) {
        // An item's element is unfinished while something it opened is above it, or, for the
        // innermost item, while its value is being passed over or peeked at.
        const bool unfinished = i + 1 < open_.size() || skip_ > 0 || peeking_;
        if (open_[i].kind == Kind::Item && open_[i].currentBehind && unfinished)
            fail(StructureVerdict::Malformed);
    }
    return verdict_;
}

void StructureGuard::skip(std::uint64_t count) {
    // The count is capped at the pending skip, so skipping can never pass the end of the current
    // value.
    count = std::min(count, skip_);
    skip_ -= count;
    offset_ += count;
}

void StructureGuard::closeEnded() {
    // Levels whose defined end equals the offset are closed. Landing past an end means a value
    // overran its container, which is Malformed.
    while (open_.size() > 1 && open_.back().end != kOpenEnded && offset_ >= open_.back().end) {
        if (offset_ > open_.back().end)
            return fail(StructureVerdict::Malformed);
        if (open_.back().kind == Kind::Sequence)
            closeSequence();
        else
            open_.pop_back();
    }
}

// `keep` leaves bytes already in header_ as the start of the next header; endPeek keeps the four
// bytes it read.
void StructureGuard::nextHeader(std::size_t keep) {
    have_ = keep;
    want_ = 8;
}

void StructureGuard::interpret() {
    // A copy, because the handlers below push and pop open_.
    const Open top = open_.back();
    if (peeking_)
        return endPeek(top);
    switch (top.kind) {
    case Kind::Item:
        return itemElement(top);
    case Kind::Sequence:
        return sequenceEntry(top);
    case Kind::Fragments:
        return fragmentEntry(top);
    }
}

bool StructureGuard::declare(std::uint64_t end) {
    // An end beyond maxBytes is TooLarge, and an end beyond the enclosing level's defined end is
    // Malformed.
    if (end > limits_.maxBytes) {
        fail(StructureVerdict::TooLarge);
        return false;
    }
    if (open_.back().end != kOpenEnded && end > open_.back().end) {
        fail(StructureVerdict::Malformed);
        return false;
    }
    return true;
}

bool StructureGuard::countElement() {
    // Data elements, items and fragments all count toward maxElements.
    if (++elements_ > limits_.maxElements) {
        fail(StructureVerdict::TooLarge);
        return false;
    }
    return true;
}

void StructureGuard::openSequence(std::uint64_t end, bool explicitVR, bool bigEndian) {
    // Only sequences count toward maxDepth, not the items inside them.
    if (depth_ >= limits_.maxDepth)
        return fail(StructureVerdict::TooDeep);
    ++depth_;
    open_.push_back({Kind::Sequence, end, explicitVR, bigEndian});
}

void StructureGuard::closeSequence() {
    --depth_;
    open_.pop_back();
}

void StructureGuard::itemElement(const Open& top) {
    const std::uint16_t group = u16(0, top.bigEndian);
    const std::uint16_t element = u16(2, top.bigEndian);
    if (group == kItemGroup) {
        nextHeader();
        // Delimiters only close what an item opened; the data set itself has none.
        if (open_.size() == 1 || (element != kItemDelimiter && element != kSequenceDelimiter))
            return fail(StructureVerdict::Malformed);
        open_.pop_back();
        // A sequence delimiter right after an item's last element: the item had none.
        if (element == kSequenceDelimiter)
            closeSequence();
        return;
    }
    // Only Pixel Data at the top level stops the walk. Subtracting have_ gives the offset of the
    // tag, because the header bytes were already counted.
    if (limits_.stopAtPixelData && open_.size() == 1 && group == 0x7FE0 && element == 0x0010) {
        stopped_ = true;
        stoppedAt_ = offset_ - have_;
        return;
    }
    char vr[2] = {0, 0};
    std::uint32_t length = 0;
    if (top.explicitVR) {
        vr[0] = static_cast<char>(header_[4]);
        vr[1] = static_cast<char>(header_[5]);
        // DCMTK frames a VR it does not know by rules of its own (its internal VR names among
        // them); such an element could be framed differently here, so it is refused.
        if (!isShortVR(vr) && !isLongVR(vr))
            return fail(StructureVerdict::Malformed);
        if (isShortVR(vr)) {
            length = u16(6, top.bigEndian);
        } else if (want_ < 12) {
            want_ = 12;
            return;
        } else {
            length = u32(8, top.bigEndian);
        }
    } else {
        // Implicit VR has a 32-bit length at bytes 4 to 7 and no VR.
        length = u32(4, top.bigEndian);
    }
    nextHeader();
    if (!countElement())
        return;
    // (0004,1220) is refused unless limits allow directory records.
    if (!limits_.directoryRecords && group == 0x0004 && element == 0x1220)
        return fail(StructureVerdict::Malformed);
    // currentBehind marks a tag that is not above the item's highest so far, that is, out of order
    // or repeated. suspend fails if such an element is unfinished.
    placeInItem(open_.back(), std::int64_t{group} << 16 | element);
    const bool unknownVR = top.explicitVR && std::memcmp(vr, "UN", 2) == 0;
    const bool pixelData = group == 0x7FE0 && element == 0x0010;
    if (length == kUndefinedLength) {
        if (pixelData) {
            open_.push_back({Kind::Fragments, kOpenEnded, top.explicitVR, top.bigEndian});
            return;
        }
        // Undefined-length UN holds a sequence in implicit little endian.
        if (unknownVR)
            return openSequence(kOpenEnded, false, false);
        return openSequence(kOpenEnded, top.explicitVR, top.bigEndian);
    }
    // offset_ already stands after the header, so `end` is where the value stops.
    const std::uint64_t end = offset_ + length;
    if (!declare(end))
        return;
    if (top.explicitVR && std::memcmp(vr, "SQ", 2) == 0)
        return openSequence(end, true, top.bigEndian);
    // Without a VR to go by, a value that starts with an item may be read as a sequence.
    const bool mayHoldItems = !pixelData && (!top.explicitVR || unknownVR);
    // An implicit or UN value of at least eight bytes is peeked at: its first four bytes show
    // whether it begins with an item tag.
    if (mayHoldItems && length >= 8) {
        peeking_ = true;
        peekEnd_ = end;
        peekExplicit_ = top.explicitVR && !unknownVR;
        want_ = 4;
        return;
    }
    // In every other case the value is passed over.
    skip_ = length;
}

void StructureGuard::placeInItem(Open& item, std::int64_t tag) {
    item.currentBehind = tag <= item.highestTag;
    item.highestTag = std::max(item.highestTag, tag);
}

void StructureGuard::endPeek(const Open& top) {
    peeking_ = false;
    // The peeked tag reads big endian only when the value is read as explicit VR on a big-endian
    // level, since UN content is implicit little endian.
    const bool bigEndian = peekExplicit_ && top.bigEndian;
    if (u16(0, bigEndian) == kItemGroup && u16(2, bigEndian) == kItem) {
        // The four bytes begin the first item's header.
        nextHeader(4);
        return openSequence(peekEnd_, peekExplicit_, bigEndian);
    }
    nextHeader();
    // The four peeked bytes are part of the value and offset_ already counts them, so only the
    // rest is skipped.
    skip_ = peekEnd_ - offset_;
}

void StructureGuard::sequenceEntry(const Open& top) {
    const std::uint16_t group = u16(0, top.bigEndian);
    const std::uint16_t element = u16(2, top.bigEndian);
    // Sequence entries carry a 32-bit length at byte 4 in every encoding.
    const std::uint32_t length = u32(4, top.bigEndian);
    nextHeader();
    if (group != kItemGroup)
        return fail(StructureVerdict::Malformed);
    if (element == kSequenceDelimiter)
        return closeSequence();
    if (element != kItem)
        return fail(StructureVerdict::Malformed);
    if (!countElement())
        return;
    // An undefined-length item stays open until itemElement reads its delimiter.
    if (length == kUndefinedLength) {
        open_.push_back({Kind::Item, kOpenEnded, top.explicitVR, top.bigEndian});
        return;
    }
    const std::uint64_t end = offset_ + length;
    if (declare(end))
        open_.push_back({Kind::Item, end, top.explicitVR, top.bigEndian});
}

void StructureGuard::fragmentEntry(const Open& top) {
    const std::uint16_t group = u16(0, top.bigEndian);
    const std::uint16_t element = u16(2, top.bigEndian);
    const std::uint32_t length = u32(4, top.bigEndian);
    nextHeader();
    // A sequence delimiter ends the fragments; this level never counted toward depth.
    if (group == kItemGroup && element == kSequenceDelimiter) {
        open_.pop_back();
        return;
    }
    // Each fragment must be an item of defined length, and its bytes are skipped.
    if (group != kItemGroup || element != kItem || length == kUndefinedLength)
        return fail(StructureVerdict::Malformed);
    if (countElement() && declare(offset_ + length))
        skip_ = length;
}

} // namespace korva
