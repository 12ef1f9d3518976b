// Positions of nodes in their file; see file_layout.h.
#include "file_layout.h"

#include "encapsulated_frames.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dctag.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace morvel {

namespace {

// A length field holding this value means the element or item ends at a delimiter rather than
// after a byte count.
constexpr std::uint32_t kUndefinedLength = 0xFFFFFFFF;
// Files deeper than this are refused before they are parsed; the walk stops there as well.
constexpr int kMaxDepth = 128;
// Offset tables with more entries than this are not read, and the frames come from the other rules
// in splitIntoFrames.
constexpr std::size_t kMaxOffsetTableEntries = 1 << 20;

// The defaults, explicit VR little endian, are the encoding of the meta group.
struct Encoding {
    bool explicitVR = true;
    bool bigEndian = false;
};

// headerLength is 8 for implicit VR, item tags and short explicit VRs, and 12 for explicit VRs
// that carry a 4-byte length.
struct Header {
    std::uint16_t group = 0;
    std::uint16_t element = 0;
    char vr[3] = {0, 0, 0};
    std::uint32_t length = 0;
    std::uint32_t headerLength = 8;
};

std::uint16_t u16(const unsigned char* p, bool bigEndian) {
    return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                     : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

// Built from two 16-bit halves in the byte order given.
std::uint32_t u32(const unsigned char* p, bool bigEndian) {
    return bigEndian ? std::uint32_t{u16(p, true)} << 16 | u16(p + 2, true)
                     : std::uint32_t{u16(p + 2, false)} << 16 | u16(p, false);
}

// In explicit VR these VRs have 2 reserved bytes after the VR and a 32-bit length; all others have
// a 16-bit length.
bool hasLongLength(const char* vr) {
    static const char* const kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                        "SV", "UC", "UN", "UR", "UT", "UV"};
    return std::any_of(std::begin(kLong), std::end(kLong),
                       [&](const char* v) { return std::strcmp(v, vr) == 0; });
}

bool isPixelData(const Header& h) {
    return h.group == 0x7FE0 && h.element == 0x0010;
}

// For elements that have no node: what DCMTK would parse as a sequence.
bool parsedAsSequence(const Header& h, Encoding encoding) {
    // In implicit VR only an undefined length or the dictionary's VR tells a sequence; an
    // undefined-length element is taken as a sequence there.
    const bool undefined = h.length == kUndefinedLength;
    if (isPixelData(h)) {
        return false;
    }
    if (encoding.explicitVR) {
        return std::strcmp(h.vr, "SQ") == 0 || (undefined && std::strcmp(h.vr, "UN") == 0);
    }
    return undefined || DcmTag(h.group, h.element).getEVR() == EVR_SQ;
}

// DCMTK reads an unknown-VR sequence of undefined length as implicit little endian.
Encoding contentEncoding(const Header& h, Encoding encoding) {
    // The items of such an element are then walked as implicit little endian, whatever the file's
    // encoding.
    if (encoding.explicitVR && std::strcmp(h.vr, "UN") == 0) {
        return Encoding{false, false};
    }
    return encoding;
}

// Reads element headers in step with the tree and writes filePosition on the nodes it matches; it
// reads no values except offset tables and the first 2 bytes of fragments. failed_ stays set once
// any step cannot be followed.
class LayoutWalker {
public:
    LayoutWalker(BoundedFile& file, bool stopAtPixelData)
        : file_(file), stopAtPixelData_(stopAtPixelData) {}

    bool failed() const { return failed_; }

    // Elements of a data set or item from `pos` up to `end` (or its item delimiter); the
    // meta group stops at the first element of another group. Returns the position after.
    std::uint64_t walkItem(DCT_Node* container, std::uint64_t pos, std::uint64_t end,
                           Encoding encoding, bool metaOnly, int depth) {
        // Index into the container's children where the next tag search begins.
        std::size_t cursor = 0;
        // Each pass needs at least 8 bytes for a header; a shorter tail ends the walk without
        // failing.
        while (!failed_ && pos + 8 <= end) {
            Header h;
            if (!readHeader(pos, encoding, h)) {
                return fail(end);
            }
            // An item delimiter ends an undefined-length item; the walk goes on after its 8 bytes.
            if (h.group == 0xFFFE && h.element == 0xE00D) {
                return pos + 8;
            }
            // The meta group ends quietly at the first other group and returns where the data set
            // begins; inside a data set or item, any other item tag cannot be followed.
            if (h.group == 0xFFFE || (metaOnly && h.group != 0x0002)) {
                return metaOnly ? pos : fail(end);
            }
            // Only the top-level Pixel Data stops the walk, so pixel data nested in items is still
            // walked.
            if (stopAtPixelData_ && depth == 0 && isPixelData(h)) {
                return pos;
            }
            DCT_Node* node = nextChild(container, cursor, h);
            if (node) {
                // Positions past 4 GiB are clamped to UINT32_MAX, as filePosition is unsigned.
                node->filePosition =
                    static_cast<unsigned>(std::min<std::uint64_t>(pos, UINT32_MAX));
            }
            const std::uint64_t valueStart = pos + h.headerLength;
            const bool undefined = h.length == kUndefinedLength;
            // The node's own type decides when one exists, so the walk follows the tree that DCMTK
            // built.
            const bool sequence =
                node ? node->GetNodeType() == dcSequenceNode : parsedAsSequence(h, encoding);
            if (sequence) {
                // An undefined-length sequence may run to the container's end, and its delimiter
                // tells where it stops.
                const std::uint64_t limit = undefined ? end : valueStart + h.length;
                if (limit > end) {
                    return fail(end);
                }
                const std::uint64_t after =
                    walkSequence(node, valueStart, limit, contentEncoding(h, encoding), depth + 1);
                // A defined length decides where the next element starts, whatever the walk inside
                // reached.
                pos = undefined ? after : limit;
            } else if (undefined && isPixelData(h)) {
                pos = walkFragments(node, container, valueStart, end, encoding);
            } else if (undefined || valueStart + h.length > end) {
                return fail(end);
            } else {
                pos = valueStart + h.length;
            }
        }
        return pos;
    }

private:
    // Returns end so that the caller's loop stops, while failed_ stops every enclosing loop as
    // well.
    std::uint64_t fail(std::uint64_t end) {
        failed_ = true;
        return end;
    }

    // The child of `container` with the header's tag. Children come in file order, so the
    // search starts after the one found last.
    static DCT_Node* nextChild(const DCT_Node* container, std::size_t& cursor, const Header& h) {
        if (!container) {
            return nullptr;
        }
        const auto& children = DCT_Node::Impl::of(*container).children;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const std::size_t at = (cursor + i) % children.size();
            DCT_Node* child = children[at].get();
            if (DCT_Node::Impl::of(*child).object->getTag() == DcmTagKey(h.group, h.element)) {
                cursor = at + 1;
                return child;
            }
        }
        return nullptr;
    }

    // Reads 8 bytes first: item tags and implicit VR have a 4-byte tag and a 4-byte length. Only
    // explicit VRs with a long length need the 12-byte read.
    bool readHeader(std::uint64_t pos, Encoding encoding, Header& h) {
        unsigned char b[12];
        if (!file_.read(pos, b, 8)) {
            return false;
        }
        h.group = u16(b, encoding.bigEndian);
        h.element = u16(b + 2, encoding.bigEndian);
        if (h.group == 0xFFFE || !encoding.explicitVR) {
            h.length = u32(b + 4, encoding.bigEndian);
            return true;
        }
        h.vr[0] = static_cast<char>(b[4]);
        h.vr[1] = static_cast<char>(b[5]);
        if (!hasLongLength(h.vr)) {
            h.length = u16(b + 6, encoding.bigEndian);
            return true;
        }
        if (!file_.read(pos, b, 12)) {
            return false;
        }
        h.length = u32(b + 8, encoding.bigEndian);
        h.headerLength = 12;
        return true;
    }

    // Item tag and length; false at anything else than an item or a sequence delimiter.
    bool readItemHeader(std::uint64_t pos, Encoding encoding, Header& h) {
        unsigned char b[8];
        if (!file_.read(pos, b, 8)) {
            return false;
        }
        h.group = u16(b, encoding.bigEndian);
        h.element = u16(b + 2, encoding.bigEndian);
        h.length = u32(b + 4, encoding.bigEndian);
        return h.group == 0xFFFE && (h.element == 0xE000 || h.element == 0xE0DD);
    }

    std::uint64_t walkSequence(DCT_Node* sequence, std::uint64_t pos, std::uint64_t end,
                               Encoding encoding, int depth) {
        // Nesting deeper than kMaxDepth stops the walk, matching the refusal before parsing.
        if (depth > kMaxDepth) {
            return fail(end);
        }
        // Items are mirrored in file order, so the item nodes are followed through nextSibling in
        // step with the items read.
        DCT_Node* item = sequence ? sequence->SeqGetHead() : nullptr;
        while (!failed_ && pos + 8 <= end) {
            Header h;
            if (!readItemHeader(pos, encoding, h)) {
                return fail(end);
            }
            if (h.element == 0xE0DD) {
                return pos + 8;
            }
            if (item) {
                // An item's position is that of its first element, 8 bytes after the item tag.
                item->filePosition =
                    static_cast<unsigned>(std::min<std::uint64_t>(pos + 8, UINT32_MAX));
            }
            const bool undefined = h.length == kUndefinedLength;
            const std::uint64_t limit = undefined ? end : pos + 8 + h.length;
            if (limit > end) {
                return fail(end);
            }
            // Depth is not raised here, as walkItem already raised it for this sequence.
            const std::uint64_t after = walkItem(item, pos + 8, limit, encoding, false, depth);
            pos = undefined ? after : limit;
            item = item ? item->nextSibling : nullptr;
        }
        return pos;
    }

    std::uint64_t walkFragments(DCT_Node* pixelData, DCT_Node* container, std::uint64_t pos,
                                std::uint64_t end, Encoding encoding) {
        const std::uint64_t valueStart = pos;
        std::vector<DCT_Fragment> fragments;
        std::vector<std::uint32_t> offsetTable;
        bool first = true;
        while (pos + 8 <= end) {
            Header h;
            // Each fragment item must have a defined length that ends within the container.
            if (!readItemHeader(pos, encoding, h) ||
                (h.element == 0xE000 &&
                 (h.length == kUndefinedLength || pos + 8 + h.length > end))) {
                return fail(end);
            }
            if (h.element == 0xE0DD) {
                pos += 8;
                break;
            }
            // The first item is the Basic Offset Table and is not a fragment.
            if (first) {
                readOffsetTable(pos + 8, h.length, encoding, offsetTable);
                first = false;
            } else if (pos + 8 <= UINT32_MAX) {
                fragments.push_back({static_cast<unsigned>(pos + 8), h.length});
            }
            pos += 8 + h.length;
        }
        if (pixelData) {
            DCT_Node::Impl& impl = DCT_Node::Impl::of(*pixelData);
            impl.encapsulated = true;
            // The value length counts every item and the sequence delimiter, but not the element
            // header.
            pixelData->valueLength =
                static_cast<unsigned>(std::min<std::uint64_t>(pos - valueStart, UINT32_MAX));
            // Number of Frames is read from the element's own container; a value below 1 counts as
            // 1.
            const int frameCount = container ? std::max(1, numberOfFrames(*container)) : 1;
            impl.frames = splitIntoFrames(fragments, offsetTable, frameCount,
                                          [this](const DCT_Fragment& f) { return startsImage(f); });
        }
        return pos;
    }

    static int numberOfFrames(const DCT_Node& container) {
        const DCT_Node* node = container.FindNode(0x0028, 0x0008);
        // Read through GetDSIntValue; 1 when the container has no (0028,0008).
        return node ? node->GetDSIntValue() : 1;
    }

    void readOffsetTable(std::uint64_t pos, std::uint32_t length, Encoding encoding,
                         std::vector<std::uint32_t>& table) {
        // A length that is not a whole number of 4-byte entries, or too large, leaves the table
        // empty.
        if (length % 4 != 0 || length / 4 > kMaxOffsetTableEntries) {
            return;
        }
        std::vector<unsigned char> bytes(length);
        if (!file_.read(pos, bytes.data(), bytes.size())) {
            return;
        }
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            table.push_back(u32(&bytes[i], encoding.bigEndian));
        }
    }

    bool startsImage(const DCT_Fragment& fragment) {
        unsigned char marker[2];
        // A fragment starts an image when its first 2 bytes are FF D8, the JPEG start-of-image
        // marker.
        return fragment.length >= 2 && file_.read(fragment.offset, marker, 2) &&
               marker[0] == 0xFF && marker[1] == 0xD8;
    }

    BoundedFile& file_;
    const bool stopAtPixelData_;
    bool failed_ = false;
};

Encoding encodingOf(E_TransferSyntax xfer) {
    const DcmXfer info(xfer);
    return {info.isExplicitVR(), info.isBigEndian()};
}

} // namespace

bool hasPreamble(BoundedFile& file) {
    char magic[4] = {0, 0, 0, 0};
    return file.read(128, magic, 4) && std::memcmp(magic, "DICM", 4) == 0;
}

void locateInFile(DCT_Node& root, BoundedFile& file, bool stopAtPixelData) {
    DCT_Node::Impl& impl = DCT_Node::Impl::of(root);
    const E_TransferSyntax xfer = impl.file->getDataset()->getOriginalXfer();
    // Deflated data cannot be walked byte by byte, so its positions stay 0.
    if (!file.isOpen() || DcmXfer(xfer).getStreamCompression() != ESC_none) {
        return;
    }
    LayoutWalker walker(file, stopAtPixelData);
    std::uint64_t pos = 0;
    // The meta group is walked as explicit little endian from byte 132, right after "DICM";
    // without a preamble the data set starts at byte 0.
    if (hasPreamble(file)) {
        pos = walker.walkItem(&root, 132, file.size(), Encoding{}, true, 0);
    }
    if (!walker.failed()) {
        // The data set uses the encoding of the transfer syntax that DCMTK found.
        walker.walkItem(&root, pos, file.size(), encodingOf(xfer), false, 0);
    }
}

} // namespace morvel
