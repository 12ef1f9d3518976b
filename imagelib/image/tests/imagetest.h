// Shared pieces of the image object tests: a probe that shows the object's protected members,
// and a test base that writes fixtures into a temporary directory and captures diagnostics.
#pragma once

#include "dicomfixture.h"
#include "imagelib/image/dicomimage.h"
#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace gravon::test {

class ImageProbe : public KVT_DicomImage {
public:
    using KVT_DicomImage::aspectHorizontal;
    using KVT_DicomImage::aspectVertical;
    using KVT_DicomImage::bitsAllocated;
    using KVT_DicomImage::blueLut;
    using KVT_DicomImage::fileName;
    using KVT_DicomImage::frameOffsets;
    using KVT_DicomImage::greenLut;
    using KVT_DicomImage::highBit;
    using KVT_DicomImage::invert;
    using KVT_DicomImage::lutBits;
    using KVT_DicomImage::lutEntries;
    using KVT_DicomImage::photometric;
    using KVT_DicomImage::pixelRepresentation;
    using KVT_DicomImage::planarConfiguration;
    using KVT_DicomImage::redLut;
    using KVT_DicomImage::rescaleIntercept;
    using KVT_DicomImage::rescaleSlope;
    using KVT_DicomImage::transferSyntax;
};

class ImageTest : public ::testing::Test {
protected:
    // Writes the fixture as `name` in the test's directory and returns its path.
    std::string write(DicomFixture& fixture, const std::string& name = "image.dcm") {
        std::string path = (dir / name).string();
        EXPECT_TRUE(fixture.save(path)) << path;
        return path;
    }
    // Loads the fixture into `image`; the load must succeed.
    void load(KVT_DicomImage& image, DicomFixture& fixture, const std::string& name = "image.dcm") {
        std::string path = write(fixture, name);
        ASSERT_EQ(image.LoadFrom(path.c_str()), 1) << path;
    }

    korva::test::TempDir dir{"gravon-image"};
};

// Diagnostic lines written while `action` runs.
template <typename Action> std::string diagnosticsOf(Action&& action) {
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
}

} // namespace gravon::test
