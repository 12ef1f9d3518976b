// Follows the element structure of a DICOM byte stream before DCMTK's recursive parser sees
// it: how deep sequences nest, how far declared lengths reach, how many elements there are.
// It copies nothing and keeps a few bytes of state, so a receiver can check each fragment of a
// data set as it arrives and a file reader can seek over the values it does not need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

struct StructureLimits {
    // Sequences inside sequences; deeper streams would make the parser recurse too far.
    int maxDepth = 128;
    // Bytes the stream may have, counting what its lengths declare.
    std::uint64_t maxBytes = UINT64_MAX;
    // Elements and items; each costs the parser an object of its own.
    std::uint64_t maxElements = std::uint64_t{1} << 22;
    // For a parser told to stop at the data set's Pixel Data: the check ends there as well.
    bool stopAtPixelData = false;
    // A DICOMDIR's Directory Record Sequence. DCMTK reads its items as directory records,
    // whose type check throws on some malformed values and leaks what was read so far; only
    // files that are a DICOMDIR need it.
    bool directoryRecords = true;
};

enum class StructureVerdict { Fine, TooDeep, TooLarge, Malformed };

const char* describe(StructureVerdict verdict);

class StructureGuard {
public:
    StructureGuard(bool explicitVR, bool bigEndian, StructureLimits limits = {});

    // Follows the next bytes of the stream; the verdict stays once it is not Fine.
    StructureVerdict follow(const void* data, std::size_t length);
    // The parser is about to stop where the bytes followed so far end, and to be resumed with
    // the next ones. DCMTK resumes the last element of an item's sorted list, so a stop inside
    // an element that is not above every earlier tag of its item (out of order, or repeated)
    // would make it read the rest of that value as new elements: such a stop is refused.
    StructureVerdict suspend();
    StructureVerdict verdict() const { return verdict_; }
    // True once the data set's Pixel Data was reached with stopAtPixelData; nothing after
    // it is followed. stoppedAt() is then the stream offset of its tag.
    bool stopped() const { return stopped_; }
    std::uint64_t stoppedAt() const { return stoppedAt_; }
    // Value bytes the guard passes over next without looking at them; a reader may seek.
    std::uint64_t skippable() const { return skip_; }
    void skip(std::uint64_t count);
    std::uint64_t offset() const { return offset_; }

private:
    enum class Kind { Item, Sequence, Fragments };
    struct Open {
        Kind kind;
        std::uint64_t end; // kOpenEnded for undefined length
        bool explicitVR;
        bool bigEndian;
        // Items only: the highest tag so far (-1 before the first), and whether the element
        // being followed was not above it.
        std::int64_t highestTag = -1;
        bool currentBehind = false;
    };
    static constexpr std::uint64_t kOpenEnded = UINT64_MAX;

    void closeEnded();
    // Interprets the header bytes collected so far; may ask for more of them.
    void interpret();
    void itemElement(const Open& top);
    void sequenceEntry(const Open& top);
    void fragmentEntry(const Open& top);
    void endPeek(const Open& top);
    static void placeInItem(Open& item, std::int64_t tag);
    void openSequence(std::uint64_t end, bool explicitVR, bool bigEndian);
    void closeSequence();
    bool declare(std::uint64_t end);
    bool countElement();
    void nextHeader(std::size_t keep = 0);
    void fail(StructureVerdict verdict) { verdict_ = verdict; }
    std::uint16_t u16(std::size_t at, bool bigEndian) const;
    std::uint32_t u32(std::size_t at, bool bigEndian) const;

    StructureLimits limits_;
    StructureVerdict verdict_ = StructureVerdict::Fine;
    std::vector<Open> open_;
    int depth_ = 0;
    std::uint64_t offset_ = 0;
    std::uint64_t skip_ = 0;
    std::uint64_t elements_ = 0;
    unsigned char header_[12] = {};
    std::size_t have_ = 0;
    std::size_t want_ = 8;
    // A defined-length value that may hold items: its first four bytes decide.
    bool peeking_ = false;
    std::uint64_t peekEnd_ = 0;
    bool peekExplicit_ = false;
    bool stopped_ = false;
    std::uint64_t stoppedAt_ = 0;
};

} // namespace korva
