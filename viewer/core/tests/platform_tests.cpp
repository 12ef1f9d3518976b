// One platform layer in the viewer's process: a bitmap block made by the image library is
// read, sized and freed by the viewer's code, and a message box that the query/retrieve
// library asks for is shown by the viewer's user-interface service.
#include "viewertestapp.h"

#include "imagelib/gravon32.h"
#include "korva_test_support.h"
#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "platform/ui.h"
#include "queryretrieve/fendra32.h"
#include "queryretrieve/tests/scriptedarchive.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

namespace tavion {
namespace {

TEST(OnePlatformLayer, APackedDibOfTheImageLibraryIsLockedSizedAndFreedByTheViewer) {
    test::viewerApp();
    korva::test::TempDir dir;
    const std::string path = (dir / "five-by-three.bmp").string();
    QImage picture(5, 3, QImage::Format_RGB888);
    picture.fill(QColor(10, 20, 30));
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));

    void* dib = kvReadDib(nullptr, path.c_str());
    ASSERT_NE(dib, nullptr);
    // 40 header bytes, then three rows of 5 * 3 bytes padded to 16.
    EXPECT_EQ(platform::globalSize(dib), 40u + 3u * 16u);
    const auto* header = static_cast<const platform::BITMAPINFOHEADER*>(platform::globalLock(dib));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, 5);
    EXPECT_EQ(header->biHeight, 3);
    const auto* pixel = reinterpret_cast<const unsigned char*>(header + 1);
    EXPECT_EQ(pixel[0], 30); // blue first, as in every bitmap row
    EXPECT_EQ(pixel[2], 10);
    platform::globalUnlock(dib);
    EXPECT_EQ(platform::globalFree(dib), nullptr);
    EXPECT_EQ(platform::globalSize(dib), 0u);
}

TEST(OnePlatformLayer, AMessageBoxAskedForByTheQueryRetrieveLibraryGoesThroughTheViewersUi) {
    test::viewerApp();
    platform::ScriptedUi ui;
    fendra::test::ArchiveScript script; // accepts the association, but none of its contexts
    fendra::test::ScriptedArchive archive(script);
    ASSERT_TRUE(archive.ready());
    DicomPeer peer{};
    std::strcpy(peer.name, "Archive");
    std::strcpy(peer.host, "127.0.0.1");
    std::strcpy(peer.aeTitle, "ARCHIVE");
    peer.port = archive.port();
    PatientRecord* patients = nullptr;
    EXPECT_EQ(kvFendraGetPatientList("TAVION", &peer, &patients, nullptr), 0);
    EXPECT_EQ(patients, nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "No Acceptable Presentation Contexts !");
    EXPECT_EQ(ui.messages[0].title, "QnR-SCU Message");
}

} // namespace
} // namespace tavion
