// Every getter on every node; see exercise_tree.h.
#include "exercise_tree.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace morvel::test {

namespace {

// Caps the exact-size buffer so that a huge valueLength from a bad file is not allocated. Values
// larger than this are only read through the bounded calls.
constexpr unsigned kLargestCopy = 16 * 1024 * 1024;
// Nesting deeper than this is not descended into, which bounds recursion on deeply nested input.
constexpr int kMaxDepth = 200;

void check(bool condition, const char* what) {
    if (!condition) {
        // A broken promise must stop both the tests and the fuzzer.
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

void exerciseValues(const DCT_Node& node, std::uint64_t fileSize) {
    node.GetUSValue();
    node.GetULValue(1);
    node.GetDSIntValue();
    node.GetDSDoubleValue(2);
    // valueLength + 1 bytes is the size the unbounded GetValue is called with, leaving room for a
    // text's terminator.
    if (node.valueLength < kLargestCopy) {
        std::vector<unsigned char> exact(node.valueLength + 1u);
        check(node.GetValue(exact.data()) <= static_cast<int>(exact.size()), "GetValue");
    }
    unsigned char small[3];
    check(node.GetValue(small, sizeof small) <= 3, "GetValue with a size");
    for (const unsigned bytes : {1u, 7u, 4096u}) {
        std::vector<unsigned char> frame(bytes);
        // Frame -1 and frames past the value's end are included, so out-of-range frames must also
        // stay within the buffer.
        for (int f = -1; f < 3; ++f) {
            check(node.GetPixelData(f, bytes, frame.data()) <= static_cast<int>(bytes),
                  "GetPixelData");
        }
    }
    node.IsEncodedPixelData();
    const int frames = node.GetEncodedFrameCount();
    // Runs from -1 to one past the last encoded frame, and never past 63, so invalid indexes are
    // tried too.
    for (int f = -1; f <= frames && f < 64; ++f) {
        unsigned length = 0, offset = 0;
        node.GetEncodedPixelInfo(f, &length, &offset);
        const int count = node.GetEncodedFrameFragments(f, nullptr, 0);
        // A zero or negative count gives an empty buffer, and the fill call is still made with it.
        std::vector<DCT_Fragment> fragments(static_cast<size_t>(count > 0 ? count : 0));
        node.GetEncodedFrameFragments(f, fragments.data(), count);
        for (const DCT_Fragment& fragment : fragments) {
            // Summed in 64 bits so that an offset near 0xFFFFFFFF plus a length cannot wrap around
            // to a value below fileSize.
            check(fragment.offset + std::uint64_t{fragment.length} <= fileSize,
                  "fragment in the file");
        }
    }
}

// Returns the node count of this subtree, the node itself included.
int visit(const DCT_Node& node, std::uint64_t fileSize, int depth) {
    int visited = 1;
    node.GetGroup();
    node.GetElement();
    node.GetVR();
    check(node.filePosition <= fileSize, "position in the file");
    exerciseValues(node, fileSize);
    if (depth < kMaxDepth) {
        for (const DCT_Node* child = node.GetFirstChild(); child; child = child->nextSibling) {
            visited += visit(*child, fileSize, depth + 1);
        }
    }
    node.FindNode(dcPatientName);
    node.FindNode(0x7FE0, 0x0010);
    node.SeqGetHead();
    return visited;
}

} // namespace

int exerciseTree(const DCT_Node& root, std::uint64_t fileSize, const std::string& dumpPath) {
    const int visited = visit(root, fileSize, 0);
    if (!dumpPath.empty()) {
        root.Dump(dumpPath.c_str());
    }
    return visited;
}

} // namespace morvel::test
