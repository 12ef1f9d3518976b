// The texts of the browsers' lists: shown dates, shortened file names, the line of each level
// and the image counts.
#include "viewer/browsers/browselines.h"

#include <gtest/gtest.h>

namespace tavion {
namespace {

// Only an eight-character value becomes day/month/two-digit year: "19980314" gives "14/03/98".
// "1998", "" and the ten-character "1998.03.14" all show 00/00/00.
TEST(BrowseLines, ShownDateIsDayMonthYearOfAnEightCharacterDateOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"19980314", "14/03/98"}, {"20261213", "13/12/26"},   {"1998", "00/00/00"},
        {"", "00/00/00"},         {"1998.03.14", "00/00/00"},
    };
    for (const auto& [stored, shown] : cases) {
        EXPECT_EQ(shownDate(QString::fromLatin1(stored)), QLatin1String(shown)) << stored;
    }
}

// 19 characters are kept whole. From 20 on, the name becomes its first 8 characters, four dots and
// its last 8, so "ABCDEFGHIJKLMNOPQRST" gives ABCDEFGH....MNOPQRST, still 20 characters.
TEST(BrowseLines, FileNamesOfTwentyCharactersOrMoreAreShortenedToTwenty) {
    const std::pair<const char*, const char*> cases[] = {
        {"IMG0001", "IMG0001"},
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGH....MNOPQRST"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGH....RSTUVWXY"},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(shownFileName(QString::fromLatin1(name)), QLatin1String(shown)) << name;
    }
}

TEST(BrowseLines, EachLevelHasItsLineFormat) {
    CBrowseStudy study;
    study.modality = "CT";
    study.date = "19980314";
    study.manufacturer = "Korva";
    EXPECT_EQ(studyLine(study), QLatin1String(" [CT] \t 14/03/98 \t Korva"));

    CBrowseSeries series;
    series.description = "Head";
    // The image count is zero-padded to three digits, and it rises as addImage adds each of the 12
    // images.
    EXPECT_EQ(seriesLine(series), QLatin1String("[000 images] Head"));
    for (int i = 0; i < 12; ++i) {
        addImage(series, CBrowseImage{.imageUid = QString::number(i)});
    }
    EXPECT_EQ(seriesLine(series), QLatin1String("[012 images] Head"));

    CBrowseImage multiFrame{.fileName = "ABCDEFGHIJKLMNOPQRSTUVWXY",
                            .imageNumber = 7,
                            .rows = 512,
                            .columns = 256,
                            .frames = 24,
                            .photometric = "MONOCHROME2"};
    EXPECT_EQ(diskImageLine(multiFrame),
              QLatin1String("[007] ABCDEFGH....RSTUVWXY\t MONOCHROME2 \t 256x512x24 frames"));
    CBrowseImage single{.fileName = "IM1",
                        .imageNumber = 12,
                        .rows = 4,
                        .columns = 4,
                        .frames = 1,
                        .photometric = "RGB"};
    // A short name is padded to 20 characters. The photometric value is padded to 11, the length
    // of MONOCHROME2, so "RGB" gets eight spaces.
    EXPECT_EQ(diskImageLine(single),
              QLatin1String("[012] IM1                 \t RGB        \t 4x4"));
    EXPECT_EQ(dicomDirImageLine(single), QLatin1String("[012] IM1                 "));
    single.imageNumber = -3;
    // A negative number still fills three characters: -3 shows as "-03".
    EXPECT_EQ(dicomDirImageLine(single), QLatin1String("[-03] IM1                 "));
}

// "image" is used for 0 and 1 and "images" from 2 on. The found flag adds " found".
TEST(BrowseLines, CountsSayImagesFromTwoOn) {
    EXPECT_EQ(imageCountText(0, false), QLatin1String("0 image"));
    EXPECT_EQ(imageCountText(1, false), QLatin1String("1 image"));
    EXPECT_EQ(imageCountText(7, false), QLatin1String("7 images"));
    EXPECT_EQ(imageCountText(1, true), QLatin1String("1 image found"));
    EXPECT_EQ(imageCountText(2, true), QLatin1String("2 images found"));
}

} // namespace
} // namespace tavion
