// The scanner functions against SANE's own test backend, configured in a directory of the test's
// (SANE_CONFIG_DIR), with scanimage as the independent reader of the same device.
#include "contracts/calder32.h"
#include "imagelib/files/tests/picturefixtures.h"
#include "outside/calder32/scannerchoice.h"
#include "outside/calder32/sourcedialog.h"
#include "platform/ui.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using gravon::test::Block;
namespace fs = std::filesystem;

// A page read back from scanimage. channels is 3 for P6 and 1 otherwise, pixels holds one byte per
// sample in file order, and a width of 0 means the header was not accepted.
struct Pnm {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> pixels;
};

// A binary PGM or PPM as scanimage writes it, each sample cut to its high 8 bits.
Pnm readPnm(const std::vector<std::uint8_t>& bytes) {
    Pnm pnm;
    std::size_t at = 0;
    std::vector<std::string> fields;
    // The loop collects magic, width, height and maxval, passing over whitespace and '#' lines. It
    // stops at four fields so the sample bytes are never split into fields.
    while (fields.size() < 4 && at < bytes.size()) {
        if (bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n')
                ++at;
        } else if (std::isspace(bytes[at])) {
            ++at;
        } else {
            std::string field;
            while (at < bytes.size() && !std::isspace(bytes[at]))
                field += char(bytes[at++]);
            fields.push_back(field);
        }
    }
    // Only maxval 255 or 65535 is accepted; anything else returns the empty Pnm, which the acquire
    // test's ASSERT_GT on width rejects.
    if (fields.size() < 4 || (fields[3] != "255" && fields[3] != "65535"))
        return pnm;
    pnm.channels = fields[0] == "P6" ? 3 : 1;
    pnm.width = std::stoi(fields[1]);
    pnm.height = std::stoi(fields[2]);
    // 16-bit samples are big-endian: their first byte is the high one.
    const std::size_t step = fields[3] == "65535" ? 2 : 1;
    // `at` rests on the single whitespace byte that ended the maxval, so samples begin at at + 1.
    // With a step of 2 only the high byte of each sample is kept: for 0x12 0x34, only 0x12.
    for (std::size_t i = at + 1; i < bytes.size(); i += step)
        pnm.pixels.push_back(bytes[i]);
    return pnm;
}

// SANE reads SANE_CONFIG_DIR once per process, so every test shares one directory.
const korva::test::TempDir& saneConfig() {
    // The directory is built on the first call and kept for the process, so every test rewrites
    // its dll.conf and test.conf in the same place SANE first read.
    static const korva::test::TempDir dir("calder32-sane");
    return dir;
}

class Scanner : public testing::Test {
protected:
    // Each test shares config_ but gets its own settings_ directory, which becomes XDG_CONFIG_HOME
    // and also receives the page written by scanimage.
    const korva::test::TempDir& config_ = saneConfig();
    korva::test::TempDir settings_{"calder32-settings"};
    platform::ScriptedUi ui_;

    void SetUp() override {
        setenv("SANE_CONFIG_DIR", config_.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", settings_.path().c_str(), 1);
        // The environment is set before anything in the test body runs, with the colour pattern as
        // the starting configuration.
        configure("Color", "Color pattern");
    }

    // The test backend with its scan mode, its picture and, when given, the status every read
    // answers. Only this backend is enabled.
    void configure(const std::string& mode, const std::string& picture,
                   const std::string& readStatus = "Default", bool enabled = true,
                   const std::string& more = "depth 8\n") {
        // An empty dll.conf enables no backend; the "no scanner" case relies on this.
        std::ofstream(config_ / "dll.conf") << (enabled ? "test\n" : "");
        // Two devices give test:0 and test:1. `more` replaces the default "depth 8\n" entirely, so
        // callers that pass it include the depth themselves.
        std::ofstream(config_ / "test.conf")
            << "number_of_devices 2\nmode " << mode << "\ntest-picture \"" << picture
            << "\"\nread-status-code \"" << readStatus << "\"\nresolution 25\n"
            << more;
    }

    Pnm scanimage() {
        const fs::path out = settings_ / "page.pnm";
        // scanimage reads device test:0 with the same configuration, and its page is the
        // independent reference for the acquisition.
        const auto result = korva::test::runCommand(
            {"sh", "-c", "scanimage -d test:0 --format=pnm > '" + out.string() + "'"});
        // A failed run still returns whatever readPnm makes of the file; the caller's check on
        // width then ends the case.
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return readPnm(gravon::test::fileBytes(out));
    }
};

TEST_F(Scanner, SelectSourceListsTheDevicesAndRemembersTheChoice) {
    calder::SourceChoice choice(calder::scannerDevices());
    ASSERT_EQ(choice.devices().size(), 2u);
    EXPECT_EQ(choice.devices()[0].name, "test:0");
    EXPECT_EQ(choice.devices()[1].name, "test:1");
    // In this test's fresh settings nothing is remembered yet, so the first device is selected.
    EXPECT_EQ(choice.selected(), 0);
    choice.select(1);
    // The assertion below shows the selection is still 1.
    choice.select(7); // out of range: ignored
    EXPECT_TRUE(choice.confirm());
    EXPECT_EQ(calder::rememberedScanner(), "test:1");

    // The dialog opens on the remembered device; OK remembers the row chosen there.
    calder::SourceChoice again(calder::scannerDevices());
    calder::SourceDialog dialog(again);
    auto* list = dialog.findChild<QListWidget*>("scannerList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    // The dialog's list opens on row 1, the device confirmed above.
    EXPECT_EQ(list->currentRow(), 1);
    if (const QByteArray dir = qgetenv("KORVA_SCREENSHOT_DIR"); !dir.isEmpty()) {
        dialog.show();
        // The dialog is shown and saved only when KORVA_SCREENSHOT_DIR is set.
        dialog.grab().save(QString::fromLocal8Bit(dir) + "/calder32-select-source.png");
    }
    list->setCurrentRow(0);
    // Accepting works on a dialog that was never shown and stores the row now current.
    dialog.accept();
    EXPECT_EQ(calder::rememberedScanner(), "test:0");
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(Scanner, AcquireGivesTheDevicesPageAtItsDefaults) {
    struct Case {
        const char* name;
        const char* mode;
        std::string options;
        int bitCount;
    };
    const std::vector<Case> cases = {
        {"colour", "Color", "depth 8\n", 24},
        {"grey", "Gray", "depth 8\n", 8},
        {"16-bit grey", "Gray", "depth 16\n", 8},
        {"three colour passes", "Color", "depth 8\nthree-pass true\n", 24},
        {"hand scanner, height unknown", "Color", "depth 8\nhand-scanner true\n", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.mode, "Color pattern", "Default", true, c.options);
        const Pnm page = scanimage();
        ASSERT_GT(page.width, 0);
        Block picture(kvAcqAcquireFromScanner());
        ASSERT_NE(picture, nullptr);
        const platform::BITMAPINFOHEADER header = gravon::test::headerOf(picture.get());
        EXPECT_EQ(header.biBitCount, c.bitCount);
        EXPECT_EQ(header.biWidth, page.width);
        EXPECT_EQ(header.biHeight, page.height);
        std::vector<std::uint8_t> rgb = gravon::test::rgbOf(picture.get());
        // Grey pages have one sample per pixel, so only the first of each three RGB samples is
        // compared.
        if (page.channels == 1) {
            std::vector<std::uint8_t> grey;
            for (std::size_t i = 0; i < rgb.size(); i += 3)
                grey.push_back(rgb[i]);
            rgb = grey;
        }
        EXPECT_EQ(rgb, page.pixels);
        // More than two colours shows that a pattern was read, not a blank or two-level page.
        EXPECT_GT(gravon::test::colourCount(picture.get()), 2u);
    }
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(Scanner, FailuresGiveNoPictureAndAReason) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reasonPart;
    };
    // The cases build on each other in order: the remembered test:9 comes on top of the I/O error
    // setting, and the last case clears the remembered device and disables the backend.
    const std::vector<Case> cases = {
        {"the scanner fails while reading",
         [&] { configure("Color", "Color pattern", "SANE_STATUS_IO_ERROR"); },
         "stopped during the scan"},
        {"the chosen scanner is gone", [&] { calder::rememberScanner("test:9"); },
         "test:9 cannot be opened"},
        {"no scanner",
         [&] {
             calder::rememberScanner("");
             configure("Color", "Color pattern", "Default", false);
         },
         "No scanner was found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first lets each case expect exactly one message.
        ui_.messages.clear();
        c.arrange();
        EXPECT_EQ(kvAcqAcquireFromScanner(), nullptr);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_TRUE(ui_.messages[0].text.contains(c.reasonPart))
            << ui_.messages[0].text.toStdString();
    }
    ui_.messages.clear();
    // The last case left no backend enabled, so choosing a source reports that no scanner was
    // found.
    kvAcqSelectScannerSource();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "No scanner was found.");
}

} // namespace
