// The viewer's settings: start-up values and their defaults, the peer list string, the
// remembered window position and the recent-file list.
#include "viewer/core/appsettings.h"
#include "viewer/core/peerlist.h"
#include "viewer/core/recentfiles.h"
#include "viewer/core/windowposition.h"

#include "korva_test_support.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tavion {
namespace {

// A profile of its own in a temporary configuration directory, optionally from file text.
class ProfileFile {
public:
    // Empty text writes no file, only its directory, which gives the first-run case.
    // XDG_CONFIG_HOME is set before the Profile is constructed so a profile looking up its
    // location then sees the temporary directory. The variable is process-wide and not restored,
    // so each new ProfileFile replaces it.
    explicit ProfileFile(const std::string& text = {}) {
        const auto file = dir_.path() / "Korva" / "Tavion32.conf";
        std::filesystem::create_directories(file.parent_path());
        if (!text.empty())
            std::ofstream(file) << text;
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.path().string()));
        profile_ = std::make_unique<platform::Profile>("Tavion32");
    }
    // Hands out the profile by reference, which is why callers write *file.
    platform::Profile& operator*() { return *profile_; }

private:
    // Declared before profile_, so it is destroyed after the profile and the directory still
    // exists while the profile is torn down.
    korva::test::TempDir dir_;
    std::unique_ptr<platform::Profile> profile_;
};

TEST(AppSettings, FirstRunAndDamagedFileStartOnTheDefaults) {
    // Two inputs are tried: no file at all, and a file with a non-numeric ZoomFactor, an empty
    // MagSize and binary junk.
    for (const std::string& text : {std::string(), std::string("[Settings]\nZoomFactor=abc\nMagSize=\n"
                                                                "\x01\x02garbage[[[\n")}) {
        ProfileFile file(text);
        AppSettings settings;
        // Zeroing the field first shows that 150 comes from load and not from the constructor.
        settings.zoomFactor = 0;
        settings.load(*file);
        EXPECT_EQ(settings.zoomFactor, 150);
        EXPECT_EQ(settings.magSize, 200);
        EXPECT_EQ(settings.magFactor, 200);
        EXPECT_EQ(settings.jpegQuality, 75);
        EXPECT_FALSE(settings.debug);
        EXPECT_FALSE(settings.verbose);
        EXPECT_EQ(settings.browseDir, defaultDiskDirectory());
        EXPECT_EQ(settings.dicomDir, defaultMediaDirectory());
        EXPECT_EQ(peerListString(*file), "");
    }
}

// Each peer becomes name*host*port*title followed by a backslash, read from index 0 while below
// Number and stopping at the first peer without a name. The last case has a name but no Number and
// yields nothing.
TEST(PeerList, PeersInOrderUntilTheFirstWithoutAName) {
    const struct {
        const char* text;
        const char* peers;
    } cases[] = {
        {"[DicomPeers]\nNumber=2\nPeerName0=Archive\nPeerHost0=pacs.example\nPeerPort0=104\n"
         "PeerTitle0=PACS\nPeerName1=Backup\nPeerHost1=127.0.0.1\nPeerPort1=11112\n"
         "PeerTitle1=BACKUP\n",
         "Archive*pacs.example*104*PACS\\Backup*127.0.0.1*11112*BACKUP\\"},
        // The first peer has no name: nothing is handed on.
        {"[DicomPeers]\nNumber=2\nPeerHost0=a\nPeerName1=B\nPeerHost1=b\nPeerTitle1=T\n", ""},
        // The port defaults to 104; peers beyond Number are not read.
        {"[DicomPeers]\nNumber=1\nPeerName0=A\nPeerHost0=h\nPeerTitle0=T\nPeerName1=X\n",
         "A*h*104*T\\"},
        {"[DicomPeers]\nPeerName0=A\n", ""},
    };
    for (const auto& c : cases) {
        ProfileFile file(c.text);
        EXPECT_EQ(peerListString(*file), QString::fromLatin1(c.peers)) << c.text;
    }
}

TEST(WindowPosition, FirstRunLeavesThePlacementToTheWindowSystem) {
    ProfileFile empty;
    // With no stored position the start rectangle is empty and zoomed() is false, so the window
    // system places the window.
    EXPECT_TRUE(WindowPosition::load(*empty).startRect().isEmpty());
    EXPECT_FALSE(WindowPosition::load(*empty).zoomed());
    // A stored rectangle without width counts as none, as does an inverted one.
    ProfileFile flat("[Position]\nLeft=100\nRight=100\nTop=10\nBottom=500\n");
    EXPECT_TRUE(WindowPosition::load(*flat).startRect().isEmpty());
    ProfileFile inverted("[Position]\nLeft=500\nRight=100\nTop=10\nBottom=500\n");
    EXPECT_TRUE(WindowPosition::load(*inverted).startRect().isEmpty());
}

TEST(WindowPosition, MaximisedAndMinimisedSizesKeepTheRestoredRectangle) {
    WindowPosition position;
    // Moves and resizes while maximized leave the stored rectangle alone; the maximized state sets
    // zoomed().
    position.moved(WindowState::Normal, QRect(10, 20, 640, 480));
    position.resized(WindowState::Maximized, QRect(0, 0, 1920, 1080));
    position.moved(WindowState::Maximized, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(position.rect(), QRect(10, 20, 640, 480));
    EXPECT_TRUE(position.zoomed());

    // Minimizing keeps the rectangle but clears zoomed().
    position.resized(WindowState::Minimized, QRect(0, 0, 160, 30));
    EXPECT_EQ(position.rect(), QRect(10, 20, 640, 480));
    EXPECT_FALSE(position.zoomed());

    // A Normal-state resize replaces the rectangle.
    position.resized(WindowState::Normal, QRect(30, 40, 800, 600));
    EXPECT_EQ(position.rect(), QRect(30, 40, 800, 600));
    EXPECT_FALSE(position.zoomed());
}

TEST(WindowPosition, WrittenAsEdgesAndReadBack) {
    ProfileFile file;
    WindowPosition position;
    position.resized(WindowState::Normal, QRect(10, 20, 640, 480));
    position.resized(WindowState::Maximized, QRect(0, 0, 1920, 1080));
    // The rectangle is saved as edges: Right = 10 + 640 = 650 and Bottom = 20 + 480 = 500, one
    // past QRect's own right() and bottom(). Zoomed is 1 because the last state was maximized.
    position.save(*file);
    EXPECT_EQ((*file).readInt("Position", "Left", -1), 10);
    EXPECT_EQ((*file).readInt("Position", "Top", -1), 20);
    EXPECT_EQ((*file).readInt("Position", "Right", -1), 650);
    EXPECT_EQ((*file).readInt("Position", "Bottom", -1), 500);
    EXPECT_EQ((*file).readInt("Position", "Zoomed", -1), 1);
    // Loading turns the edges back into the same 640 x 480 rectangle.
    const WindowPosition read = WindowPosition::load(*file);
    EXPECT_EQ(read.startRect(), QRect(10, 20, 640, 480));
    EXPECT_TRUE(read.zoomed());
}

TEST(RecentFiles, FiveNewestFirstWithoutRepeats) {
    ProfileFile file;
    // With room for five, adding six drops 1.dcm. Adding 3.dcm again moves it to the front instead
    // of listing it twice.
    RecentFileList list(5);
    for (const char* path : {"/a/1.dcm", "/a/2.dcm", "/a/3.dcm", "/a/4.dcm", "/a/5.dcm",
                             "/a/6.dcm", "/a/3.dcm"})
        list.add(path);
    EXPECT_EQ(list.paths(),
              (QStringList{"/a/3.dcm", "/a/6.dcm", "/a/5.dcm", "/a/4.dcm", "/a/2.dcm"}));
    // The saved list reads back in the same order.
    list.save(*file);
    RecentFileList read(5);
    read.load(*file);
    EXPECT_EQ(read.paths(), list.paths());
    // remove(0) drops the newest entry.
    read.remove(0);
    EXPECT_EQ(read.paths().first(), "/a/6.dcm");
}

TEST(RecentFiles, MenuTextsNumberTheEntriesAndKeepLongNamesReadable) {
    RecentFileList list(5);
    list.add("/scans/R&D/head.dcm");
    const QString longPath = "/" + QString(80, 'x') + "/CT.1.2.840.10008.dcm";
    list.add(longPath);
    // Index 1 gets the mnemonic "&2", so menu numbers are the index plus one. The path's own "&"
    // is doubled so Qt shows it as a character rather than a mnemonic.
    EXPECT_EQ(list.menuText(1), "&2 /scans/R&&D/head.dcm");
    // The long path is cut to its start, "/.../" and the file name, within 60 characters after the
    // 3-character "&1 " prefix.
    const QString shortened = list.menuText(0);
    EXPECT_TRUE(shortened.startsWith("&1 /xxx"));
    EXPECT_TRUE(shortened.endsWith("/.../CT.1.2.840.10008.dcm")) << shortened.toStdString();
    EXPECT_LE(shortened.size(), 3 + 60);
}

} // namespace
} // namespace tavion
