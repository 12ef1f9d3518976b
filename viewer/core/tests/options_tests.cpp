// The Options dialog's values without the dialog: ranges, the range message, and what OK
// writes and hands on to the libraries.
#include "viewer/core/optionsmodel.h"

#include "imagelib/gravon32_flat.h"
#include "korva_test_support.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

namespace tavion {
namespace {

// Each case starts from a fresh model with default settings and edits one field. `validate` then
// reports the offending control with its message, or nothing. Bounds are inclusive, text that is
// not a whole number gets the plain integer message, and surrounding spaces are accepted.
TEST(OptionsModel, EachFieldIsCheckedAgainstItsRange) {
    const struct {
        int control;
        const char* text;
        const char* message; // null: valid
    } cases[] = {
        {1068, "110", nullptr},
        {1068, "250", nullptr},
        {1068, "109", "Please enter an integer between 110 and 250."},
        {1068, "251", "Please enter an integer between 110 and 250."},
        {1090, "75", nullptr},
        {1090, "74", "Please enter an integer between 75 and 200."},
        {1090, "201", "Please enter an integer between 75 and 200."},
        {1069, "300", nullptr},
        {1069, "301", "Please enter an integer between 110 and 300."},
        {1094, "1", nullptr},
        {1094, "0", "Please enter an integer between 1 and 99."},
        {1094, "100", "Please enter an integer between 1 and 99."},
        {1068, "", "Please enter an integer."},
        {1068, "15o", "Please enter an integer."},
        {1090, " 80 ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " = '" + c.text + "'");
        OptionsModel model{AppSettings{}};
        model.setText(c.control, QString::fromLatin1(c.text));
        const auto problem = model.validate();
        // A null message marks a valid entry, which must yield no problem at all.
        if (!c.message) {
            EXPECT_FALSE(problem.has_value());
            continue;
        }
        // `ASSERT_TRUE` ends the case before `problem` is dereferenced.
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->control, c.control);
        EXPECT_EQ(problem->message, QString::fromLatin1(c.message));
    }
}

// The model's texts come from the settings it is given. Only zoomFactor shows the edited 120,
// while the others show their defaults. `accepted` copies the current settings and overwrites just
// the fields the dialog holds.
TEST(OptionsModel, StartsFromTheCurrentValuesAndGivesBackTheEditedOnes) {
    AppSettings current;
    current.zoomFactor = 120;
    current.browseDir = "/data";
    OptionsModel model(current);
    EXPECT_EQ(model.text(1068), "120");
    EXPECT_EQ(model.text(1090), "200");
    EXPECT_EQ(model.text(1069), "200");
    EXPECT_EQ(model.text(1094), "75");
    model.setText(1090, "90");
    model.setText(1094, "40");
    model.verbose = true;
    const AppSettings accepted = model.accepted(current);
    EXPECT_EQ(accepted.zoomFactor, 120);
    EXPECT_EQ(accepted.magSize, 90);
    EXPECT_EQ(accepted.jpegQuality, 40);
    EXPECT_TRUE(accepted.verbose);
    EXPECT_FALSE(accepted.debug);
    EXPECT_EQ(accepted.browseDir, "/data"); // what the dialog does not show stays
}

// `applyOptions` updates the in-process settings, passes the JPEG quality to the image library,
// and writes the profile. Changing XDG_CONFIG_HOME first keeps these writes out of the profile the
// other tests share.
TEST(OptionsModel, ApplyingWritesTheSixValuesAndSetsTheJpegQuality) {
    korva::test::TempDir config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
    AppSettings chosen;
    chosen.zoomFactor = 230;
    chosen.magSize = 80;
    chosen.magFactor = 120;
    chosen.jpegQuality = 33;
    chosen.debug = true;
    applyOptions(chosen);

    EXPECT_EQ(appSettings().zoomFactor, 230);
    EXPECT_EQ(_kvGetJpegQuality(), 33);
    // Read back through a second profile on the same file: the values reached the disk.
    platform::Profile written("Tavion32");
    const struct {
        const char* name;
        int value;
    } expected[] = {{"ZoomFactor", 230}, {"MagSize", 80},    {"MagFactor", 120},
                    {"JpegQuality", 33}, {"BScuDebug", 1}, {"BScuVerbose", 0}};
    for (const auto& value : expected)
        EXPECT_EQ(written.readInt("Settings", value.name, -1), value.value) << value.name;
    applyOptions(AppSettings{}); // the debug switch of the libraries goes off again
}

} // namespace
} // namespace tavion
