// The browse model as both dialogs run it: Update and its lists, the cascade, the image
// selection, the saved selection, Open, Cancel and Abort, the directory picker, the settings.
#include "viewer/browsers/browsemodel.h"

#include "browsemodeltest.h"
#include "dicomdirwriter.h"
#include "viewer/core/appsettings.h"

namespace tavion {
namespace {

using test::BrowseTest;
using test::RecordingView;

// Collects the text of each line of a list, in order, for whole-list comparisons.
std::vector<QString> texts(const BrowseListBox& list) {
    std::vector<QString> lines;
    for (const BrowseLine& line : list.lines()) {
        lines.push_back(line.text);
    }
    return lines;
}

class BrowseModelTest : public BrowseTest {
protected:
    // Each call replaces view_ with a fresh RecordingView, so anything recorded for an earlier
    // model is lost. The view keeps a pointer to the model, which lets callbacks such as
    // onShowFields act on it mid-scan.
    std::unique_ptr<BrowseModel>
    openModel(std::unique_ptr<BrowseSource> source = std::make_unique<DiskBrowseSource>()) {
        auto model = std::make_unique<BrowseModel>(std::move(source));
        model->setRefreshInterval(0);
        view_ = RecordingView{};
        view_.model = model.get();
        model->setView(&view_);
        model->initialise(dir());
        return model;
    }
    // Returns the index of the first line with that text, or the list's size when there is none.
    int lineOf(const BrowseModel& model, BrowseLevel level, const QString& text) {
        const auto lines = texts(model.list(level));
        return int(std::find(lines.begin(), lines.end(), text) - lines.begin());
    }
    RecordingView view_;
};

// Patients come out sorted with "<Anonymous>" first. Series sort by their text, so "[001 images]"
// lines precede "[003 images]". The directory was given with a trailing slash, so the status line
// expects "//ct1", while the preview path has a single slash.
TEST_F(BrowseModelTest, UpdateFillsSortedListsAndSelectsTheFirstLineOfEachLevel) {
    writeTree();
    auto model = openModel();
    model->fields.directory = dir() + u'/'; // a trailing separator changes nothing
    model->update();

    EXPECT_EQ(texts(model->list(BrowseLevel::Patients)),
              (std::vector<QString>{"<Anonymous>", "ALPHA", "BETA"}));
    EXPECT_EQ(model->list(BrowseLevel::Patients).current(), 0);
    model->selectLine(BrowseLevel::Patients, 1);
    EXPECT_EQ(texts(model->list(BrowseLevel::Studies)),
              (std::vector<QString>{" [CT] \t 14/03/98 \t Korva", " [mr] \t 14/03/98 \t Korva",
                                    " [Us] \t 14/03/98 \t Korva"}));
    EXPECT_EQ(model->list(BrowseLevel::Studies).current(), 0);
    EXPECT_EQ(texts(model->list(BrowseLevel::Series)),
              (std::vector<QString>{"[001 images] Series 1.2.2", "[001 images] Series 1.2.9",
                                    "[003 images] Series 1.2.1"}));
    model->selectLine(BrowseLevel::Series, 2);
    EXPECT_EQ(texts(model->list(BrowseLevel::Images)),
              (std::vector<QString>{"[001] ct1                 \t MONOCHROME2 \t 4x4",
                                    "[002] ct2                 \t MONOCHROME2 \t 4x4",
                                    "[003] ct3                 \t MONOCHROME2 \t 4x4"}));
    EXPECT_EQ(model->list(BrowseLevel::Images).selection(), std::vector<int>{0});
    EXPECT_EQ(model->state().previewPath, dir() + QLatin1String("/ct1"));
    EXPECT_EQ(view_.statusLines.back(),
              QLatin1String("Selected: ") + dir() + QLatin1String("//ct1"));

    EXPECT_EQ(model->fields.statusText, QLatin1String("Ready"));
    EXPECT_EQ(model->fields.countText, QLatin1String("9 images found"));
    // The busy flag is expected to be set once for the scan and cleared once after it.
    EXPECT_EQ(view_.busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(model->state().imagesFound, 9);
    EXPECT_FALSE(model->state().scanInProgress);
    EXPECT_TRUE(view_.everShown("Browsing directory. Please wait..."));
    EXPECT_TRUE(view_.everShown(QLatin1String("Checking ") + dir() + QLatin1String("/ct3")));
    // Intermediate counts such as "1 image found" must appear while the scan runs, not only the
    // final 9.
    EXPECT_TRUE(std::any_of(view_.shown.begin(), view_.shown.end(), [](const BrowseFields& f) {
        return f.countText == QLatin1String("1 image found");
    }));
}

// A selection of two images is expected to clear the preview and report the count. An empty
// selection gives an empty status line. With the preview off, one image still names its file in
// the status line but gives no preview path.
TEST_F(BrowseModelTest, TheImageSelectionDecidesThePreviewAndTheStatusLine) {
    writeTree();
    auto model = openModel();
    model->update();
    model->selectLine(BrowseLevel::Patients, 1);
    model->selectLine(BrowseLevel::Series, 2);

    model->setImageSelection({0, 2});
    EXPECT_EQ(view_.statusLines.back(), QLatin1String("2 images selected"));
    EXPECT_EQ(model->state().previewPath, QString());
    model->setImageSelection({});
    EXPECT_EQ(view_.statusLines.back(), QString());
    model->fields.previewOn = false;
    model->previewToggled();
    model->setImageSelection({1});
    EXPECT_EQ(view_.statusLines.back(),
              QLatin1String("Selected: ") + dir() + QLatin1String("/ct2"));
    EXPECT_EQ(model->state().previewPath, QString());
}

// After Open with images 0 and 2 selected, reopening restores patient 1 and series 2 but only
// image 2, the last selected. The count text then lacks "found".
TEST_F(BrowseModelTest, ReopeningAfterOpenRestoresTheLevelsAndTheLastSelectedImageOnly) {
    writeTree();
    auto model = openModel();
    model->update();
    model->selectLine(BrowseLevel::Patients, 1);
    model->selectLine(BrowseLevel::Series, 2);
    model->setImageSelection({0, 2});
    model->open();
    EXPECT_EQ(view_.closed, std::optional<bool>(true));
    EXPECT_EQ(viewer_.opened, (std::vector<QString>{dir() + "/ct1", dir() + "/ct3"}));

    auto reopened = openModel();
    EXPECT_EQ(reopened->list(BrowseLevel::Patients).current(), 1);
    EXPECT_EQ(reopened->list(BrowseLevel::Studies).current(), 0);
    EXPECT_EQ(reopened->list(BrowseLevel::Series).current(), 2);
    EXPECT_EQ(reopened->list(BrowseLevel::Images).selection(), std::vector<int>{2});
    EXPECT_EQ(reopened->state().previewPath, dir() + QLatin1String("/ct3"));
    EXPECT_EQ(reopened->fields.countText, QLatin1String("9 images"));
}

// Cancel is expected to discard the saved selection, so the new model starts on the first line of
// each level.
TEST_F(BrowseModelTest, ReopeningAfterCancelSelectsTheFirstLineOfEachLevel) {
    writeTree();
    auto model = openModel();
    model->update();
    model->selectLine(BrowseLevel::Patients, 2);
    model->cancel();
    EXPECT_EQ(view_.closed, std::optional<bool>(false));

    auto reopened = openModel();
    EXPECT_EQ(reopened->list(BrowseLevel::Patients).current(), 0);
    EXPECT_EQ(reopened->list(BrowseLevel::Studies).current(), 0);
    EXPECT_EQ(reopened->list(BrowseLevel::Series).current(), 0);
    EXPECT_EQ(reopened->list(BrowseLevel::Images).selection(), std::vector<int>{0});
}

// The defaults are expected to be preview on, recurse off and part-ten-only on. Open with nothing
// selected shows one message, and storing shows another without asking for a store choice. Cancel
// writes the check boxes under keys of the disk browser, and the DICOMDIR source writes its own
// preview key.
TEST_F(BrowseModelTest, OpenAndCancelWriteTheCheckBoxesAndNothingSelectedIsRefused) {
    const QString section = QString::fromLatin1(kSettingsSection);
    writeTree();
    auto model = openModel();
    EXPECT_TRUE(model->fields.previewOn);
    EXPECT_FALSE(model->fields.recurse);
    EXPECT_TRUE(model->fields.partTenOnly);
    model->update();
    model->setImageSelection({});
    model->open();
    // Fails the test if the store dialog is consulted at all.
    struct NeverAsked : StoreChoiceAsker {
        std::optional<DicomStoreChoice> askStoreChoice(const QString&) override {
            ADD_FAILURE() << "the store dialog was opened without a selection";
            return std::nullopt;
        }
    } neverAsked;
    model->storeSelection(neverAsked);
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0].text, QLatin1String("No image selected !"));
    EXPECT_EQ(ui_.messages[1].text,
              QLatin1String("No image selected !\nSorry...\nCan't store anything..."));
    EXPECT_FALSE(view_.closed);

    model->fields.previewOn = false;
    model->fields.recurse = true;
    model->fields.partTenOnly = false;
    model->cancel();
    EXPECT_EQ(profile().readInt(section, "BrowsePreview", -1), 0);
    EXPECT_EQ(profile().readInt(section, "BrowseRecurse", -1), 1);
    EXPECT_EQ(profile().readInt(section, "BrowsePartTenOnly", -1), 0);
    auto reopened = openModel();
    EXPECT_FALSE(reopened->fields.previewOn);
    EXPECT_TRUE(reopened->fields.recurse);
    EXPECT_FALSE(reopened->fields.partTenOnly);

    auto dicomDir = openModel(std::make_unique<DicomDirBrowseSource>());
    dicomDir->fields.previewOn = false;
    dicomDir->cancel();
    EXPECT_EQ(profile().readInt(section, "DicomDirPreview", -1), 0);
    // Writes back the values this test first expected as defaults, so later reopening starts from
    // them again.
    profile().writeInt(section, "BrowsePreview", 1);
    profile().writeInt(section, "BrowseRecurse", 0);
    profile().writeInt(section, "BrowsePartTenOnly", 1);
    profile().writeInt(section, "DicomDirPreview", 1);
}

TEST_F(BrowseModelTest, AbortDuringAScanKeepsWhatWasFound) {
    writeTree();
    auto model = openModel();
    // The callback runs each time the view is shown fields. It presses Cancel, acting as Abort,
    // once the scan has found two images.
    view_.onShowFields = [&] {
        if (model->state().scanInProgress && model->state().imagesFound == 2) {
            model->cancel(); // the button reads "Abort" now
        }
    };
    model->update();
    EXPECT_TRUE(view_.everShown("Browse Aborted"));
    // The scan is expected to stop between 2 and 9 images and keep those. The dialog is not
    // closed, and stopRequested is cleared again. A second Cancel then closes it with false.
    EXPECT_LT(model->state().imagesFound, 9);
    EXPECT_GE(model->state().imagesFound, 2);
    EXPECT_FALSE(view_.closed);
    EXPECT_FALSE(model->state().stopRequested);
    EXPECT_EQ(model->fields.statusText, QLatin1String("Ready"));
    model->cancel();
    EXPECT_EQ(view_.closed, std::optional<bool>(false));
}

TEST_F(BrowseModelTest, AbortDuringADicomDirWalkOnlyChangesTheStatus) {
    std::vector<test::DicomDirRecord> images;
    for (int i = 1; i <= 5; ++i) {
        test::DicomDirRecord image;
        image.type = "IMAGE";
        // Each record gets only (0004,1511), the referenced SOP instance UID in file, and no
        // referenced file ID. Hence the first image line reads "no referencedFileID".
        image.values = {{0x0004, 0x1511, "UI", "7." + std::to_string(i)}};
        images.push_back(image);
    }
    test::DicomDirRecord series{.type = "SERIES", .children = images};
    test::DicomDirRecord study{.type = "STUDY", .children = {series}};
    test::DicomDirRecord patient{.type = "PATIENT", .children = {study}};
    ASSERT_TRUE(test::writeDicomDir(dir_ / "DICOMDIR", {patient}));

    auto model = openModel(std::make_unique<DicomDirBrowseSource>());
    view_.onShowFields = [&] {
        if (model->state().scanInProgress && model->state().imagesFound == 1) {
            model->cancel();
        }
    };
    model->update();
    EXPECT_TRUE(view_.everShown("Browsing DICOMDIR file. Please wait..."));
    EXPECT_TRUE(view_.everShown("Browse Aborted"));
    // Aborting after the first image still leaves all 5 images counted. For a DICOMDIR, the abort
    // is expected to change only the status text.
    EXPECT_EQ(model->state().imagesFound, 5);
    EXPECT_EQ(texts(model->list(BrowseLevel::Images)).front(),
              QLatin1String("[000] no referencedFileID "));
}

// The picker is expected to start at dir(). The queued answer replaces the directory. The second
// call has no answer queued, counts as cancelled and keeps "/media/cdrom". The tree stays empty
// because no update ran.
TEST_F(BrowseModelTest, TheDirectoryPickerReplacesTheDirectoryOnlyWhenADirectoryIsChosen) {
    auto model = openModel();
    ui_.directoryAnswers.push_back(QStringLiteral("/media/cdrom"));
    model->pickDirectory();
    EXPECT_EQ(model->fields.directory, QLatin1String("/media/cdrom"));
    ASSERT_EQ(ui_.directoryRequests.size(), 1u);
    EXPECT_EQ(ui_.directoryRequests[0].start, dir());
    model->pickDirectory(); // cancelled
    EXPECT_EQ(model->fields.directory, QLatin1String("/media/cdrom"));
    EXPECT_TRUE(model->state().tree.empty());
}

} // namespace
} // namespace tavion
