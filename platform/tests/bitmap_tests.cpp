/*
 * Tests that createBitmap converts an image to the screen format behind a handle, and that lookups
 * and deletes refuse null, deleted and unregistered handles.
 */
#include "platform/bitmap.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Bitmap, HoldsTheImageInScreenFormat) {
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(10, 20, 30)});
    // Every pixel takes index 1, so the converted image must read (10, 20, 30) anywhere; the check
    // uses the last pixel.
    indexed.fill(1);
    HBITMAP bitmap = createBitmap(indexed);
    ASSERT_NE(bitmap, nullptr);
    const QImage* image = bitmapImage(bitmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format(), QImage::Format_RGB32);
    EXPECT_EQ(image->depth(), screenBitsPerPixel);
    EXPECT_EQ(image->size(), QSize(3, 2));
    EXPECT_EQ(image->pixel(2, 1), qRgb(10, 20, 30));
    EXPECT_TRUE(deleteBitmap(bitmap));
}

TEST(Bitmap, NullAndStaleHandlesAreRefused) {
    EXPECT_EQ(createBitmap(QImage()), nullptr);
    HBITMAP stale = createBitmap(QImage(1, 1, QImage::Format_RGB32));
    ASSERT_TRUE(deleteBitmap(stale));
    Bitmap notRegistered;
    // A Bitmap made directly never went through createBitmap, so it is not among the known
    // handles.
    for (HBITMAP handle : {HBITMAP(nullptr), stale, &notRegistered}) {
        EXPECT_EQ(bitmapImage(handle), nullptr);
        EXPECT_FALSE(deleteBitmap(handle));
    }
}

} // namespace
} // namespace platform
