// The library's one header gives programs its interface and nothing of its insides: the codec
// types that say where an encoded frame lies stay declared only, never defined, for them.
#include "imagelib/gravon32.h"

#include <gtest/gtest.h>

namespace gravon {
struct FrameFragment;
struct ByteRange;
struct EncodedFrameTable;
} // namespace gravon

namespace {

template <typename T> constexpr bool isDefined = requires { sizeof(T); };

static_assert(!isDefined<gravon::FrameFragment>);
static_assert(!isDefined<gravon::ByteRange>);
static_assert(!isDefined<gravon::EncodedFrameTable>);

TEST(PublicHeader, ImageObjectIsUsableFromTheOneHeader) {
    KVT_DicomImage image;
    EXPECT_EQ(image.GetNumber(), 0);
    EXPECT_EQ(image.GetHDib(0), nullptr);
}

} // namespace
