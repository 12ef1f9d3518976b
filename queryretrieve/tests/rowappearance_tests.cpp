// What the rows of the query dialog show and in which order they stand, and the parameters
// dialog's mapping of sex rows and date presets.
#include "queryretrieve/dialogs/parametersmodel.h"
#include "queryretrieve/dialogs/rowappearance.h"
#include "queryretrieve/dialogs/rowordering.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fendra::dialogs;

namespace {

// Checks how the query dialog's rows look, how arriving rows are placed, and how the parameters
// dialog maps values to rows. Dates are shown as month/day/two-digit year, image numbers are
// padded to three digits, and colours depend on the sex and the selection. Ordering is tested by
// feeding records one at a time through insertionRow, as rows would arrive. ParametersModel tests
// map sex strings to rows and back, encode date presets, and toggle the patient fields with the
// root level. Each table test prints the failing input through the stream after EXPECT_EQ.
TEST(RowAppearance, DatesReadMonthDayYear) {
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {{"19990209", "02/09/99"},
                 {"20231231", "12/31/23"},
                 {"", "?"},
                 {"00000000", "?"},
                 {"1999", "//99"}};
    for (const auto& c : cases)
        EXPECT_EQ(displayDate(c.value), c.shown) << c.value;
}

TEST(RowAppearance, StudySeriesAndImageCells) {
    StudyRecord study{};
    std::strcpy(study.patientName, "DOE JANE");
    std::strcpy(study.studyDate, "19990209");
    std::strcpy(study.studyDescription, "KNEE");
    // The record is zero-initialised, so the birth date is empty and shows as "?", the same as an
    // empty study date does.
    EXPECT_EQ(studyCells(study),
              (QStringList{"DOE JANE", "Birthdate: ?", "Date: 02/09/99", "KNEE"}));

    SeriesRecord series{};
    std::strcpy(series.modality, "MR");
    EXPECT_EQ(seriesText(series), "[MR]");

    const struct {
        const char* number;
        const char* shown;
    } images[] = {{"7", "Image 007"}, {" 12", "Image 012"}, {"1234", "Image 1234"},
                  {"", "Image ???"},  {"x1", "Image ???"},  {"-3", "Image -03"}};
    for (const auto& c : images) {
        ImageRecord image{};
        std::strcpy(image.imageNumber, c.number);
        EXPECT_EQ(imageText(image), c.shown) << c.number;
    }
}

// Only exactly "F" and "O" get their own colours. "M", an empty value and "FO" all get the navy
// pair. The selected background takes the text colour, and the selected text turns white.
TEST(RowAppearance, ColoursFollowTheSexAndTheSelection) {
    const struct {
        const char* sex;
        bool selected;
        QColor text;
        QColor background;
    } cases[] = {
        {"F", false, QColor(255, 0, 192), Qt::white}, {"F", true, Qt::white, QColor(192, 0, 128)},
        {"O", false, QColor(64, 64, 64), Qt::white},  {"O", true, Qt::white, QColor(64, 64, 64)},
        {"M", false, QColor(0, 0, 128), Qt::white},   {"", true, Qt::white, QColor(0, 0, 128)},
        {"FO", false, QColor(0, 0, 128), Qt::white},
    };
    for (const auto& c : cases) {
        const RowColours colours = rowColours(c.sex, c.selected);
        EXPECT_EQ(colours.text, c.text) << c.sex << c.selected;
        EXPECT_EQ(colours.background, c.background) << c.sex << c.selected;
    }
}

// Rebuilds the order the dialog would show by inserting each arriving record at the index
// insertionRow computes against the rows already placed. The final order therefore depends only on
// that index, not on any sort run afterwards.
template <typename Record, typename Compare>
std::vector<Record> placed(const std::vector<Record>& arrivals, Compare compare) {
    std::vector<Record> rows;
    for (const Record& record : arrivals)
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(insertionRow(rows, record, compare)),
                    record);
    return rows;
}

StudyRecord study(const char* name, const char* date) {
    StudyRecord record{};
    std::strcpy(record.patientName, name);
    std::strcpy(record.studyDate, date);
    return record;
}

// Mode 0 orders by name byte by byte, so uppercase names come before lowercase ones ("DOE" before
// "doe", and "Zed" before "doe"). Mode 1 puts the newest date first and the empty date last.
TEST(RowOrdering, StudiesByNameBytewiseOrByNewestDate) {
    const std::vector<StudyRecord> arrivals = {study("doe", "19981201"), study("DOE", "19990209"),
                                               study("Zed", "20230105"), study("Abe", "")};
    std::vector<std::string> names;
    for (const StudyRecord& s :
         placed(arrivals, [](const auto&a, const auto&b) { return compareStudies(a, b, 0); }))
        names.push_back(s.patientName);
    EXPECT_EQ(names, (std::vector<std::string>{"Abe", "DOE", "Zed", "doe"}));
    std::vector<std::string> dates;
    for (const StudyRecord& s :
         placed(arrivals, [](const auto&a, const auto&b) { return compareStudies(a, b, 1); }))
        dates.push_back(s.studyDate);
    EXPECT_EQ(dates, (std::vector<std::string>{"20230105", "19990209", "19981201", ""}));
}

// Unreadable numbers ("" and "abc") may land anywhere. The test only checks that no row is lost
// and that the numeric ones stay ascending.
TEST(RowOrdering, ImagesByNumberWithUnreadableNumbersPlacedSafely) {
    std::vector<ImageRecord> arrivals;
    for (const char* number : {"10", "2", "", "1", "abc", "3"}) {
        ImageRecord image{};
        std::strcpy(image.imageNumber, number);
        arrivals.push_back(image);
    }
    std::vector<std::string> numbers;
    for (const ImageRecord& image : placed(arrivals, compareImages))
        numbers.push_back(image.imageNumber);
    ASSERT_EQ(numbers.size(), arrivals.size());
    // The readable ones stay in ascending order among themselves.
    std::vector<int> readable;
    // A number counts as readable when its first character is a digit, which keeps std::stoi from
    // throwing on the unreadable ones.
    for (const std::string& n : numbers)
        if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0])))
            readable.push_back(std::stoi(n));
    EXPECT_TRUE(std::is_sorted(readable.begin(), readable.end()));
}

TEST(ParametersModel, SexRowsAndDatePresets) {
    const std::time_t now = std::time(nullptr);
    const struct {
        const char* sex;
        int row;
    } rows[] = {{"", 0}, {"M", 1}, {"F", 2}, {"O", 3}, {"Other", 3}, {"X", -1}};
    for (const auto& c : rows) {
        FilterParameters values;
        values.patientSex = c.sex;
        EXPECT_EQ(ParametersModel(values, now).sexRow(), c.row) << c.sex;
    }

    FilterParameters values;
    values.patientSex = "X";
    // With date encoding 1 the encoded date is eight characters long. Date row 4 yields an
    // encoding that ends with '-', and accepted() reports that row's number as the date encoding.
    values.dateEncoding = 1;
    ParametersModel model(values, now);
    EXPECT_EQ(model.encodedDate().size(), 8);
    EXPECT_EQ(model.accepted().patientSex, "X"); // no row selected: kept as it came
    model.setSexRow(2);
    EXPECT_EQ(model.accepted().patientSex, "F");
    model.setSexRow(0);
    EXPECT_EQ(model.accepted().patientSex, "");
    model.setDateRow(4, now);
    EXPECT_TRUE(model.encodedDate().endsWith('-'));
    EXPECT_EQ(model.accepted().dateEncoding, 4);
    // Leaving the patient root level disables the patient fields, and returning to it enables them
    // again.
    model.setPatientRoot(false);
    EXPECT_FALSE(model.patientFieldsEnabled());
    model.setPatientRoot(true);
    EXPECT_TRUE(model.patientFieldsEnabled());
}

} // namespace
