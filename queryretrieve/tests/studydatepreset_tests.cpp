// Study date presets: the matching value of each choice at a fixed local moment.
#include "queryretrieve/engine/studydatepreset.h"

#include "platform/tests/utczone.h"

#include <gtest/gtest.h>

using fendra::engine::encodeStudyDatePreset;
using fendra::engine::studyDatePresetText;

namespace {

class StudyDatePreset : public testing::Test {
protected:
    // A zone without daylight saving, so the second counts map onto whole days.
    platform::test::UtcZone inUtc;
};

TEST_F(StudyDatePreset, EncodesEachChoiceFromTheLocalDate) {
    const std::time_t now = platform::test::utcMoment(2023, 3, 1, 0, 30);
    const struct {
        int index;
        const char* text;
        const char* value;
    } cases[] = {
        {0, "Any", ""},
        {1, "Today", "20230301"},
        {2, "Yesterday", "20230228"},
        {3, "Since one week", "20230222-"},
        {4, "Since one month", "20230129-"},
        {5, "Since six months", "20220830-"},
        {6, "Since one year", "20220228-"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(studyDatePresetText(c.index), c.text);
        EXPECT_EQ(encodeStudyDatePreset(c.index, now), c.value) << c.text;
    }
}

TEST_F(StudyDatePreset, UnknownIndexGivesQuestionMarks) {
    EXPECT_EQ(encodeStudyDatePreset(7, 0), "???");
    EXPECT_EQ(encodeStudyDatePreset(-1, 0), "???");
    EXPECT_EQ(studyDatePresetText(7), nullptr);
}

} // namespace
