/*
 * Builds a DICOMDIR in memory and writes it in one go. The record tree is flattened depth-first
 * into entries that hold the indexes of their next sibling and first child. A sizing pass then
 * measures the head and each record's content to give every item its file offset, and
 * writeDicomDir fills those offsets into the links as it writes. The two passes agree because
 * every link is a 4-byte UL, so no size depends on the offsets written.
 */
#include "dicomdirwriter.h"

#include <algorithm>
#include <fstream>

namespace tavion::test {
namespace {

using Bytes = std::string;

// Little-endian: 0x1234 goes out as the bytes 0x34, 0x12, and put32 writes its low half first on
// the same rule.
void put16(Bytes& out, std::uint16_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, std::uint16_t(value & 0xFFFF));
    put16(out, std::uint16_t(value >> 16));
}

void putTag(Bytes& out, std::uint16_t group, std::uint16_t element) {
    put16(out, group);
    put16(out, element);
}

// One element with a short (16-bit) length, as every text VR, US and UL have.
void putShort(Bytes& out, std::uint16_t group, std::uint16_t element, const std::string& vr,
              Bytes value) {
    // Values must be of even length: "ABC" becomes "ABC ", while a UI value is padded with a NUL
    // instead of a space.
    if (value.size() % 2) {
        value.push_back(vr == "UI" ? '\0' : ' ');
    }
    putTag(out, group, element);
    out += vr;
    put16(out, std::uint16_t(value.size()));
    out += value;
}

Bytes ul(std::uint32_t value) {
    Bytes bytes;
    put32(bytes, value);
    return bytes;
}

Bytes us(std::uint16_t value) {
    Bytes bytes;
    put16(bytes, value);
    return bytes;
}

struct Flat {
    const DicomDirRecord* record;
    int next = -1;  // index of the next record at the same level
    int lower = -1; // index of the first child
};

// Pre-order: [P(S1, S2), Q] gives P=0, S1=1, S2=2, Q=3 with P.lower=1, P.next=3 and S1.next=2.
// P.next is set only after P's whole subtree is appended, so it skips the descendants. Entries are
// reached by index because the recursive push_back can reallocate out.
void flatten(const std::vector<DicomDirRecord>& level, std::vector<Flat>& out) {
    int previous = -1;
    for (const DicomDirRecord& record : level) {
        const int index = int(out.size());
        out.push_back({&record});
        if (previous >= 0) {
            out[std::size_t(previous)].next = index;
        }
        previous = index;
        if (!record.children.empty()) {
            out[std::size_t(index)].lower = int(out.size());
            flatten(record.children, out);
        }
    }
}

Bytes recordContent(const DicomDirRecord& record, std::uint32_t next, std::uint32_t lower) {
    struct Element {
        std::uint16_t group;
        std::uint16_t element;
        std::string vr;
        Bytes value;
    };
    std::vector<Element> elements;
    // record.next and record.lower replace the layout's links but keep the same 4-byte size, so
    // the layout still holds.
    if (!record.withoutOffsets) {
        elements.push_back({0x0004, 0x1400, "UL", ul(record.next.value_or(next))});
        elements.push_back({0x0004, 0x1420, "UL", ul(record.lower.value_or(lower))});
    }
    elements.push_back({0x0004, 0x1410, "US", us(0xFFFF)});
    elements.push_back({0x0004, 0x1430, "CS", record.type});
    for (const RecordValue& value : record.values) {
        elements.push_back({value.group, value.element, value.vr, value.value});
    }
    // Tags go out in ascending order, and the stable sort keeps a test value that shares a
    // built-in tag after it, so both are written.
    std::stable_sort(elements.begin(), elements.end(), [](const Element& a, const Element& b) {
        return std::tie(a.group, a.element) < std::tie(b.group, b.element);
    });
    Bytes content;
    for (const Element& element : elements) {
        putShort(content, element.group, element.element, element.vr, element.value);
    }
    return content;
}

constexpr std::uint32_t kItemHeader = 8;

struct Layout {
    Bytes head; // preamble, meta group and the elements before the sequence's items
    std::vector<Flat> records;
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> contentSizes;
};

Bytes metaAndHead(std::uint32_t first, std::uint32_t last) {
    Bytes meta;
    meta.push_back(0);
    meta.push_back(1);
    Bytes group;
    putTag(group, 0x0002, 0x0001);
    group += "OB";
    put16(group, 0);
    put32(group, 2);
    group += meta;
    putShort(group, 0x0002, 0x0002, "UI", "1.2.840.10008.1.3.10");
    putShort(group, 0x0002, 0x0003, "UI", "1.2.999.5.71.3.9.17.1");
    putShort(group, 0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1");
    putShort(group, 0x0002, 0x0012, "UI", "1.2.999.5.71.3.9.17");
    Bytes head(128, '\0');
    head += "DICM";
    // The group length counts the meta elements that follow it, which is why they are built first
    // in their own string.
    putShort(head, 0x0002, 0x0000, "UL", ul(std::uint32_t(group.size())));
    head += group;
    putShort(head, 0x0004, 0x1130, "CS", "KORVA");
    putShort(head, 0x0004, 0x1200, "UL", ul(first));
    putShort(head, 0x0004, 0x1202, "UL", ul(last));
    putShort(head, 0x0004, 0x1212, "US", us(0));
    // Undefined length (0xFFFFFFFF): the items follow the head and a delimitation item closes the
    // sequence.
    putTag(head, 0x0004, 0x1220);
    head += "SQ";
    put16(head, 0);
    put32(head, 0xFFFFFFFF);
    return head;
}

Layout layOut(const std::vector<DicomDirRecord>& patients) {
    Layout layout;
    flatten(patients, layout.records);
    // The head's size does not depend on the offsets it holds.
    std::uint32_t position = std::uint32_t(metaAndHead(0, 0).size());
    // Each item adds an 8-byte tag-and-length header: with a head of H bytes and contents of 50
    // and 30 bytes, the offsets are H and H+58.
    for (const Flat& flat : layout.records) {
        layout.offsets.push_back(position);
        const auto size = std::uint32_t(recordContent(*flat.record, 0, 0).size());
        layout.contentSizes.push_back(size);
        position += kItemHeader + size;
    }
    return layout;
}

} // namespace

std::vector<std::uint32_t> dicomDirRecordOffsets(const std::vector<DicomDirRecord>& patients) {
    return layOut(patients).offsets;
}

bool writeDicomDir(const std::filesystem::path& path, const std::vector<DicomDirRecord>& patients,
                   std::optional<std::uint32_t> rootFirst) {
    const Layout layout = layOut(patients);
    // Index -1, meaning no sibling or no child, is written as offset 0.
    auto offsetOf = [&](int index) { return index < 0 ? 0u : layout.offsets[std::size_t(index)]; };
    std::uint32_t lastPatient = 0;
    // next links stay among the top-level records, so this loop ends on the last patient's offset;
    // with no records it stays 0.
    for (int i = 0; i >= 0 && !layout.records.empty(); i = layout.records[std::size_t(i)].next) {
        lastPatient = offsetOf(i);
    }
    Bytes file =
        metaAndHead(rootFirst.value_or(layout.records.empty() ? 0 : offsetOf(0)), lastPatient);
    for (std::size_t i = 0; i < layout.records.size(); ++i) {
        const Flat& flat = layout.records[i];
        putTag(file, 0xFFFE, 0xE000);
        put32(file, layout.contentSizes[i]);
        file += recordContent(*flat.record, offsetOf(flat.next), offsetOf(flat.lower));
    }
    putTag(file, 0xFFFE, 0xE0DD);
    put32(file, 0);
    // If the file cannot be opened the stream fails, and the flush result converts to false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), std::streamsize(file.size()));
    return bool(out.flush());
}

} // namespace tavion::test
