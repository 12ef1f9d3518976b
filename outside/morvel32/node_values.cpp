// The value side of DCT_Node: typed getters, raw copies, native and encapsulated pixel data and
// value replacement. Every copy is bounded by the value's length and by the caller's size.
#include "node_impl.h"
#include "toolkit_call.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// strtod skips leading white space and must consume at least one character, and after it only
// spaces may follow. So "12 " gives 12, while "12a" and "" give no value. "nan" and "1e999" parse
// as NaN and infinity, which the callers filter out.
std::optional<double> parseNumber(const OFString& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin) {
        return std::nullopt;
    }
    while (*end == ' ') {
        ++end;
    }
    return *end == '\0' ? std::optional<double>(value) : std::nullopt;
}

// Wraps a DCMTK getter that fills value and returns an OFCondition. The value becomes a double
// only when the getter reports success.
template <typename T, typename Getter> std::optional<double> numberFrom(Getter get) {
    T value{};
    return get(value).good() ? std::optional<double>(static_cast<double>(value)) : std::nullopt;
}

std::optional<double> numberAt(DcmElement* e, unsigned long index) {
    // Binary VRs read the index-th value with their own getter: OW as 16-bit words, OB as single
    // bytes, and the up VR as 32-bit values. Other VRs fall through to the text path below.
    switch (e->ident()) {
    case EVR_US:
    case EVR_OW:
        return numberFrom<Uint16>([&](Uint16& v) { return e->getUint16(v, index); });
    case EVR_SS:
        return numberFrom<Sint16>([&](Sint16& v) { return e->getSint16(v, index); });
    case EVR_UL:
    case EVR_up:
    case EVR_OL:
        return numberFrom<Uint32>([&](Uint32& v) { return e->getUint32(v, index); });
    case EVR_SL:
        return numberFrom<Sint32>([&](Sint32& v) { return e->getSint32(v, index); });
    case EVR_FL:
    case EVR_OF:
        return numberFrom<Float32>([&](Float32& v) { return e->getFloat32(v, index); });
    case EVR_FD:
    case EVR_OD:
        return numberFrom<Float64>([&](Float64& v) { return e->getFloat64(v, index); });
    case EVR_OB:
        return numberFrom<Uint8>([&](Uint8& v) { return e->getUint8(v, index); });
    default:
        break;
    }
    OFString text;
    // Only string VRs reach the parser, with the value normalized by getOFString. Any other VR,
    // such as AT or SQ, gives no number.
    if (!e->isaString() || e->getOFString(text, index, OFTrue).bad()) {
        return std::nullopt;
    }
    return parseNumber(text);
}

// A value read from the file on demand may be damaged in ways the toolkit throws on.
std::optional<double> numberAtOrNone(DcmElement* e, unsigned long index) {
    return morvel::failingOnThrow(std::optional<double>(),
                                  [&] { return numberAt(e, index); });
}

// Integer part of a value, 0 for what is not a finite number; wide enough for every getter.
long long integerPart(std::optional<double> value) {
    // Missing values, NaN and infinity all read as 0.
    if (!value || !std::isfinite(*value)) {
        return 0;
    }
    // Clamping to ±9e15 keeps the value in a range that doubles hold exactly and that fits a long
    // long, so the cast is defined. For example, -3.7 gives -3 and 1e20 gives 9e15.
    return static_cast<long long>(std::clamp(std::trunc(*value), -9.0e15, 9.0e15));
}

// Copies `length` bytes of `data` into values of T (so that unaligned input is fine).
template <typename T> std::optional<std::vector<T>> valuesOf(const void* data, unsigned length) {
    // The length must be a whole number of values. Three bytes for Uint16 give nullopt, and
    // putValues turns that into EC_IllegalParameter. Zero length gives an empty vector and skips
    // memcpy, so data may then be null.
    if (length % sizeof(T) != 0) {
        return std::nullopt;
    }
    std::vector<T> values(length / sizeof(T));
    if (length > 0) {
        std::memcpy(values.data(), data, length);
    }
    return values;
}

template <typename T, typename Putter>
OFCondition putValues(const void* data, unsigned length, Putter put) {
    auto values = valuesOf<T>(data, length);
    return values ? put(values->data(), values->size()) : OFCondition(EC_IllegalParameter);
}

// Pixel Data is words when more than 8 bits are allocated (its VR follows); other binary
// values keep their VR.
bool wantsWords(DcmElement* e, DcmItem* container, unsigned length) {
    // An odd length is always treated as bytes.
    if (length % 2 != 0) {
        return false;
    }
    if (e->ident() != EVR_PixelData) {
        // Apart from Pixel Data, only an element whose VR is already OW takes words; OB, UN, ox
        // and overlay data take bytes.
        return e->getVR() == EVR_OW;
    }
    // Bits Allocated is read from the item that holds the element. It defaults to 8 when the
    // element is missing or there is no container, so 16 allocated bits give words and anything up
    // to 8 gives bytes.
    Uint16 bitsAllocated = 8;
    if (container) {
        container->findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
    }
    return bitsAllocated > 8;
}

OFCondition putValue(DcmElement* e, DcmItem* container, const void* data, unsigned length) {
    if (e->isaString()) {
        // Strings are stored with exactly the given length, so data need not end in a zero.
        return e->putString(static_cast<const char*>(data), length);
    }
    switch (e->ident()) {
    case EVR_US:
        return putValues<Uint16>(data, length,
                                 [&](auto* v, auto n) { return e->putUint16Array(v, n); });
    case EVR_SS:
        return putValues<Sint16>(data, length,
                                 [&](auto* v, auto n) { return e->putSint16Array(v, n); });
    case EVR_UL:
    case EVR_up:
    case EVR_OL:
        return putValues<Uint32>(data, length,
                                 [&](auto* v, auto n) { return e->putUint32Array(v, n); });
    case EVR_SL:
        return putValues<Sint32>(data, length,
                                 [&](auto* v, auto n) { return e->putSint32Array(v, n); });
    case EVR_FL:
    case EVR_OF:
        return putValues<Float32>(data, length,
                                  [&](auto* v, auto n) { return e->putFloat32Array(v, n); });
    case EVR_FD:
    case EVR_OD:
        return putValues<Float64>(data, length,
                                  [&](auto* v, auto n) { return e->putFloat64Array(v, n); });
    case EVR_AT:
        // An AT value is pairs of 16-bit group and element numbers, so the length must be a
        // multiple of 4. The count passed on is the number of tags: 8 bytes make 4 words, which
        // make 2 tags.
        return length % 4 == 0
                   ? putValues<Uint16>(data, length,
                                       [&](auto* v, auto n) { return e->putUint16Array(v, n / 2); })
                   : OFCondition(EC_IllegalParameter);
    case EVR_OB:
    case EVR_OW:
    case EVR_UN:
    case EVR_ox:
    case EVR_PixelData:
    case EVR_OverlayData: {
        const bool words = wantsWords(e, container, length);
        const OFCondition put =
            words ? putValues<Uint16>(data, length,
                                      [&](auto* v, auto n) { return e->putUint16Array(v, n); })
                  : e->putUint8Array(static_cast<const Uint8*>(data), length);
        if (put.good() && e->ident() == EVR_PixelData) {
            // Fixes the VR that a new Pixel Data element is written with.
            e->setVR(words ? EVR_OW : EVR_OB);
        }
        return put;
    }
    default:
        // Any VR not listed above is refused.
        return EC_IllegalCall;
    }
}

// The value as text without its padding and a terminating zero, or as raw bytes.
int copyValue(DcmElement* e, Uint32 valueLength, void* dest, unsigned destSize) {
    if (e->isaString()) {
        char* text = nullptr;
        Uint32 length = 0;
        if (e->getString(text, length).bad() || !text) {
            length = 0;
        }
        // One byte of dest is kept for the terminating zero; GetValue never calls this with
        // destSize 0. Since length was reset to 0 when text is null, text is only read when it
        // exists.
        length = std::min({length, valueLength, destSize - 1});
        // Example: "Odd^Len " with destSize 100 loses its trailing space, and 7 characters plus
        // the zero are written. The function returns 8, a count that includes the terminator.
        while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\0')) {
            --length;
        }
        auto* out = static_cast<char*>(dest);
        if (length > 0) {
            std::memcpy(out, text, length);
        }
        out[length] = '\0';
        return static_cast<int>(length + 1);
    }
    // Binary values are copied in little-endian byte order, whatever order the file uses. At most
    // the smaller of the value's length and the buffer's size is copied. An empty value or a
    // failed read gives 0.
    const Uint32 count = std::min(valueLength, destSize);
    if (count == 0 || e->getPartialValue(dest, 0, count, nullptr, EBO_LittleEndian).bad()) {
        return 0;
    }
    return static_cast<int>(count);
}

} // namespace

unsigned short DCT_Node::GetUSValue(unsigned index) const {
    DcmElement* e = impl_->element();
    // Keeps the low 16 bits of the integer part, so 70000 gives 4464 and -1 gives 65535. Nodes
    // that are not elements read as 0.
    return e ? static_cast<unsigned short>(integerPart(numberAtOrNone(e, index)) & 0xFFFF) : 0;
}

unsigned int DCT_Node::GetULValue(unsigned index) const {
    DcmElement* e = impl_->element();
    // Same as GetUSValue but keeps the low 32 bits.
    return e ? static_cast<unsigned int>(integerPart(numberAtOrNone(e, index)) & 0xFFFFFFFFLL)
             : 0;
}

int DCT_Node::GetDSIntValue(unsigned index) const {
    DcmElement* e = impl_->element();
    if (!e) {
        return 0;
    }
    // Out-of-range values saturate: the text "999999999999" gives INT_MAX.
    return static_cast<int>(
        std::clamp<long long>(integerPart(numberAtOrNone(e, index)), INT_MIN, INT_MAX));
}

double DCT_Node::GetDSDoubleValue(unsigned index) const {
    DcmElement* e = impl_->element();
    const std::optional<double> value = e ? numberAtOrNone(e, index) : std::nullopt;
    // NaN, infinity and missing values all read as 0.0.
    return value && std::isfinite(*value) ? *value : 0.0;
}

int DCT_Node::GetValue(void* dest) const {
    DcmElement* e = impl_->element();
    if (!e) {
        return 0;
    }
    // dest must hold valueLength bytes, plus one for the terminator when the value is text.
    return GetValue(dest, e->isaString() ? valueLength + 1 : valueLength);
}

int DCT_Node::GetValue(void* dest, unsigned destSize) const {
    DcmElement* e = impl_->element();
    // Encapsulated pixel data is not copied as a value; its frames are reached through the
    // fragment getters below.
    if (!e || !dest || destSize == 0 || impl_->encapsulated) {
        return 0;
    }
    return morvel::failingOnThrow(0, [&] { return copyValue(e, valueLength, dest, destSize); });
}

int DCT_Node::GetPixelData(int frame, unsigned bytes, void* dest) const {
    DcmElement* e = impl_->element();
    if (!e || e->isaString() || impl_->encapsulated || !dest || frame < 0 || bytes == 0) {
        return 0;
    }
    // Frame i covers bytes i*bytes up to (i+1)*bytes. The product is taken in 64 bits so that a
    // large frame number cannot wrap around.
    const unsigned long long start = static_cast<unsigned long long>(frame) * bytes;
    if (start >= valueLength) {
        return 0;
    }
    // The last frame may be short. For example, with valueLength 1000 and bytes 300, frame 3
    // starts at 900 and copies 100 bytes, while frame 4 gives 0.
    const auto count =
        static_cast<Uint32>(std::min<unsigned long long>(bytes, valueLength - start));
    const bool copied = morvel::failingOnThrow(false, [&] {
        return e->getPartialValue(dest, static_cast<Uint32>(start), count, nullptr,
                                  EBO_LittleEndian)
            .good();
    });
    return copied ? static_cast<int>(count) : 0;
}

int DCT_Node::IsEncodedPixelData() const {
    return impl_->encapsulated ? 1 : 0;
}

int DCT_Node::GetEncodedPixelInfo(int frame, unsigned* length, unsigned* offset) const {
    // When the frame has no fragment, length and offset are both set to 0. Otherwise the function
    // returns the first fragment's offset, capped at INT_MAX.
    DCT_Fragment first{0, 0};
    const bool found = GetEncodedFrameFragments(frame, &first, 1) > 0;
    if (length) {
        *length = first.length;
    }
    if (offset) {
        *offset = first.offset;
    }
    return found ? static_cast<int>(std::min<unsigned>(first.offset, INT_MAX)) : 0;
}

int DCT_Node::GetEncodedFrameCount() const {
    return static_cast<int>(impl_->frames.size());
}

int DCT_Node::GetEncodedFrameFragments(int frame, DCT_Fragment* dest, int capacity) const {
    if (frame < 0 || static_cast<size_t>(frame) >= impl_->frames.size()) {
        return 0;
    }
    const auto& fragments = impl_->frames[static_cast<size_t>(frame)];
    if (dest && capacity > 0) {
        // Copies no more than capacity entries, but always returns the frame's full fragment
        // count. A null dest can therefore be used just to count.
        std::copy_n(fragments.begin(), std::min<size_t>(fragments.size(), capacity), dest);
    }
    return static_cast<int>(fragments.size());
}

int DCT_Node::SetValue(void* data, unsigned length) {
    if (impl_->type == dcSequenceNode) {
        // A sequence holds no value: an empty one is accepted and changes nothing, and anything
        // else is refused.
        return length == 0 ? 1 : 0;
    }
    DcmElement* e = impl_->element();
    if (!e || (length > 0 && !data)) {
        return 0;
    }
    return morvel::failingOnThrow(0, [&] {
        if (putValue(e, impl_->container, data, length).bad()) {
            return 0;
        }
        // The new value is stored natively, so any list of encapsulated frames no longer applies
        // and is cleared. The length is then recomputed from the new value.
        impl_->encapsulated = false;
        impl_->frames.clear();
        impl_->refreshLength();
        return 1;
    });
}
