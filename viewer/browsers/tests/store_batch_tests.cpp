// The browsers' store batch against Orthanc: the selected images arrive as they are or
// anonymised (as pydicom reads them), no anonymised copy stays behind, and the batch stops on
// an image without a copy, on a failed transfer and on Abort.
#include "viewer/browsers/browsemodel.h"

#include "browsemodeltest.h"
#include "viewer/core/appsettings.h"

#include <algorithm>
#include <cstdlib>

namespace tavion {
namespace {

namespace fs = std::filesystem;
using test::BrowseTest;
using test::RecordingView;

// What Orthanc holds, one "SOP Instance UID|Patient's Name|Patient ID" line per instance
// (sorted), as pydicom reads the files Orthanc gives back.
constexpr const char* kReceived = R"(
import io, json, sys, urllib.request, pydicom
base = "http://127.0.0.1:" + sys.argv[1]
lines = []
for i in json.load(urllib.request.urlopen(base + "/instances")):
    ds = pydicom.dcmread(io.BytesIO(urllib.request.urlopen(base + "/instances/" + i + "/file").read()))
    lines.append("%s|%s|%s" % (ds.SOPInstanceUID, ds.PatientName, ds.PatientID))
print("\n".join(sorted(lines)))
)";

// Runs the embedded pydicom script against Orthanc's HTTP port. A failing script is reported as a
// test failure with its output, and the output is returned either way.
std::string received(const korva::test::OrthancServer& orthanc) {
    const auto listed = korva::test::runCommand(
        {"/usr/bin/python3", "-c", kReceived, std::to_string(orthanc.httpPort())});
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    return listed.output;
}

// Records the title each ask is made with and answers with the preset choice, so the batch runs
// without a dialog.
struct ScriptedChoice : StoreChoiceAsker {
    std::optional<DicomStoreChoice> choice;
    std::vector<QString> askedWith;
    std::optional<DicomStoreChoice> askStoreChoice(const QString& ownTitle) override {
        askedWith.push_back(ownTitle);
        return choice;
    }
};

class StoreBatch : public BrowseTest {
protected:
    // TMPDIR is pointed at tmp_ before anything runs, so the temporary files the batch makes can
    // be counted by leftInTmp. The old value is put back in the destructor.
    StoreBatch() {
        if (const char* old = std::getenv("TMPDIR")) {
            savedTmp_ = old;
        }
        setenv("TMPDIR", tmp_.path().c_str(), 1);
        // The tree is written before the model is initialised on dir() and updated, so the
        // selections below have lines to pick.
        writeTree();
        model_.setRefreshInterval(0);
        view_.model = &model_;
        model_.setView(&view_);
        model_.initialise(dir());
        model_.update();
        // ALPHA's CT series of three images, all selected.
        model_.selectLine(BrowseLevel::Patients, 1);
        model_.selectLine(BrowseLevel::Series, 2);
        model_.setImageSelection({0, 1, 2});
    }
    ~StoreBatch() override {
        if (savedTmp_) {
            setenv("TMPDIR", savedTmp_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    // Fixed titles, a loopback host, and the replacement name and ID that the anonymised files are
    // checked for; only port and anonymize vary.
    DicomStoreChoice choiceFor(int port, bool anonymize) const {
        DicomStoreChoice choice;
        choice.ownTitle = QStringLiteral("KORVA-TEST");
        choice.host = QStringLiteral("127.0.0.1");
        choice.calledTitle = QStringLiteral("ORTHANC");
        choice.port = port;
        choice.anonymize = anonymize;
        choice.newName = QStringLiteral("ANON^X");
        choice.newId = QStringLiteral("ANON-1");
        return choice;
    }
    // Consecutive repeats of a status are collapsed, so each step shows once however often the
    // fields were shown.
    std::vector<QString> statuses() const {
        std::vector<QString> shown;
        for (const BrowseFields& fields : view_.shown) {
            if (shown.empty() || shown.back() != fields.statusText) {
                shown.push_back(fields.statusText);
            }
        }
        return shown;
    }
    // Files left in the temporary directory (Orthanc's storage is a directory there).
    std::vector<std::string> leftInTmp() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tmp_.path())) {
            // Directories are skipped because Orthanc keeps its storage in one there.
            if (!entry.is_directory()) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    korva::test::TempDir tmp_{"browse-store-tmp"};
    std::optional<std::string> savedTmp_;
    BrowseModel model_{std::make_unique<DiskBrowseSource>()};
    RecordingView view_;
    ScriptedChoice asker_;
};

TEST_F(StoreBatch, TheSelectedImagesArriveAsTheyAreOrAnonymised) {
    for (const bool anonymize : {false, true}) {
        SCOPED_TRACE(anonymize ? "anonymised" : "as they are");
        // A fresh Orthanc for each pass, so what it received is only that pass's three images.
        korva::test::OrthancServer orthanc;
        ASSERT_TRUE(orthanc.running());
        asker_.choice = choiceFor(orthanc.dicomPort(), anonymize);
        view_.shown.clear();
        view_.busy.clear();
        model_.storeSelection(asker_);

        // Each line is the SOP Instance UID, Patient's Name and Patient ID as pydicom read them
        // back, sorted by UID.
        const std::string name = anonymize ? "ANON^X|ANON-1" : "alpha|A";
        EXPECT_EQ(received(orthanc),
                  "1.2.1.1|" + name + "\n1.2.1.2|" + name + "\n1.2.1.3|" + name + "\n");
        EXPECT_TRUE(ui_.messages.empty());
        EXPECT_EQ(leftInTmp(), std::vector<std::string>{});
        std::vector<QString> expected;
        // With anonymisation, every image shows its anonymisation step and Done before being
        // stored, e.g. [1/3] Anonymization, Done, [1/3] Storing image; the batch ends with Ready.
        for (int k = 1; k <= 3; ++k) {
            if (anonymize) {
                expected.push_back(QString::asprintf("[%d/3] Anonymization", k));
                expected.push_back(QStringLiteral("Done"));
            }
            expected.push_back(QString::asprintf("[%d/3] Storing image", k));
        }
        expected.push_back(QStringLiteral("Ready"));
        EXPECT_EQ(statuses(), expected);
        // The view is set busy once at the start and released once at the end.
        EXPECT_EQ(view_.busy, (std::vector<bool>{true, false}));
    }
    // The first ask proposes the stored title TAVION. After the first pass the chosen KORVA-TEST
    // is saved as MyAETitle and proposed next, so the old value is written back at the end.
    EXPECT_EQ(asker_.askedWith.front(), QLatin1String("TAVION"));
    EXPECT_EQ(asker_.askedWith.back(), QLatin1String("KORVA-TEST"));
    EXPECT_EQ(profile().readString(QString::fromLatin1(kSettingsSection), "MyAETitle", {}),
              QLatin1String("KORVA-TEST"));
    profile().writeString(QString::fromLatin1(kSettingsSection), "MyAETitle", "TAVION");
}

TEST_F(StoreBatch, AnImageWithoutAnonymisedCopyIsNotSentAndStopsTheBatch) {
    korva::test::OrthancServer orthanc;
    ASSERT_TRUE(orthanc.running());
    // Overwriting ct2 with plain text makes the second image fail anonymisation: the first
    // arrives, the third is never tried, and no anonymised copy is left in TMPDIR.
    std::ofstream(dir_ / "ct2", std::ios::trunc) << "no longer a data set";
    asker_.choice = choiceFor(orthanc.dicomPort(), true);
    model_.storeSelection(asker_);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text,
              QLatin1String("Anonymization failed for image\n") + dir() + QLatin1String("/ct2"));
    EXPECT_EQ(received(orthanc), "1.2.1.1|ANON^X|ANON-1\n");
    EXPECT_EQ(leftInTmp(), std::vector<std::string>{});
    EXPECT_EQ(model_.fields.statusText, QLatin1String("Ready"));
}

TEST_F(StoreBatch, AFailedTransferIsReportedOnceAndStopsTheBatch) {
    // Nothing listens on a free loopback port, so the very first image (ct1) fails to transfer and
    // the batch stops with one message.
    asker_.choice = choiceFor(korva::test::freeLoopbackPort(), false);
    model_.storeSelection(asker_);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text,
              QLatin1String("Transfer failed for image\n") + dir() + QLatin1String("/ct1"));
    EXPECT_EQ(statuses().back(), QLatin1String("Ready"));
    EXPECT_FALSE(model_.state().scanInProgress);
}

TEST_F(StoreBatch, AbortStopsBeforeTheNextImage) {
    korva::test::OrthancServer orthanc;
    ASSERT_TRUE(orthanc.running());
    asker_.choice = choiceFor(orthanc.dicomPort(), false);
    // The view's callback cancels as soon as the first image's storing status is shown, so that
    // image is still sent and the other two are not.
    view_.onShowFields = [&] {
        if (model_.fields.statusText == QLatin1String("[1/3] Storing image")) {
            model_.cancel(); // button 2 reads "Abort"
        }
    };
    model_.storeSelection(asker_);
    EXPECT_EQ(received(orthanc), "1.2.1.1|alpha|A\n");
    // Abort stops only the batch; the view stays open and is back at Ready.
    EXPECT_FALSE(view_.closed);
    EXPECT_EQ(model_.fields.statusText, QLatin1String("Ready"));
}

} // namespace
} // namespace tavion
