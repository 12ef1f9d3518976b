// The project's sample study and one patient made here, loaded into Orthanc: every list level
// gives the records Orthanc itself holds (asked over its REST interface), and moves of one image
// and of a whole series bring the files to the store provider.
#include "archivefixture.h"
#include "capturedlog.h"
#include "providerdestination.h"

#include "korva_test_support.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace fendra::test;

namespace {

// Loads the sample study plus one image written from sampleArchive() into an Orthanc server, then
// checks the query and move calls against it. SetUpTestSuite runs once: it starts the store
// provider, the Orthanc server and a temp directory, uploads every file, and snapshots Orthanc's
// REST listings into content_. Every test reads that shared static state, so SetUp refuses to run
// when the sample is missing or an upload failed. One test compares each list level with lines
// built from content_, and the other checks which SOP Instance UIDs reach the store provider after
// C-MOVEs. kDestinationAE is the provider's AE title, registered in Orthanc as a known modality so
// Orthanc can send to it.
const char* const kDestinationAE = "KORVADEST";

using Lines = std::set<std::string>;

// Fields are joined with '|', with no separator while the line is still empty. So {"a","b"} gives
// "a|b", but {"", "x"} gives "x", the same as {"x"}.
std::string joined(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& field : fields)
        line += (line.empty() ? "" : "|") + field;
    return line;
}

// A missing group or tag yields an empty QJsonValue, and toString() then gives "", so absent tags
// compare as empty fields.
std::string tag(const QJsonObject& resource, const char* group, const char* name) {
    return resource[group].toObject()[name].toString().toStdString();
}

// One line per Orthanc resource of `resources`, as `line` writes it.
Lines linesOf(const QJsonArray& resources,
              const std::function<std::string(const QJsonObject&)>& line) {
    // Lines is a std::set, so duplicate records collapse and the order in which the archive or
    // Orthanc returns them doesn't matter.
    Lines lines;
    for (const auto& value : resources)
        lines.insert(line(value.toObject()));
    return lines;
}

// What Orthanc holds, as it lists its patients, studies, series and instances.
struct OrthancContent {
    QJsonArray patients, studies, series, instances;
    std::map<QString, std::string> studyUid;  // Orthanc's study id -> Study Instance UID
    std::map<QString, std::string> seriesUid; // Orthanc's series id -> Series Instance UID
    // Holds one (Study Instance UID, Series Instance UID) pair per series, in Orthanc's listing
    // order. The image level queries each pair.
    std::vector<std::pair<std::string, std::string>> studyAndSeries;
};

class SampleStudyOnOrthanc : public testing::Test {
protected:
    // The destination is created first because Orthanc needs its port to register it as a known
    // modality. sampleFiles_ counts only the sample directory, before the extra image is appended.
    // Once one upload fails, && skips the rest and loaded_ stays false. The content is read even
    // then, so SetUp can report the failure.
    static void SetUpTestSuite() {
        destination_ = std::make_unique<ProviderDestination>(kDestinationAE);
        orthanc_ = std::make_unique<korva::test::OrthancServer>(
            "ORTHANCQR", std::vector<korva::test::KnownModality>{
                             {"korvadest", kDestinationAE, destination_->port()}});
        files_ = std::make_unique<korva::test::TempDir>("fendra-sample-files");
        std::vector<std::filesystem::path> files =
            korva::test::dicomFilesBelow(korva::test::sampleStudyDir());
        sampleFiles_ = files.size();
        files.push_back(writeImage(files_->path(), sampleArchive().front()));
        loaded_ = destination_->ready() && orthanc_->running();
        for (const auto& file : files)
            loaded_ = loaded_ && orthanc_->upload(file);
        content_ = readContent();
    }
    // Orthanc is stopped before the destination it moves images to.
    static void TearDownTestSuite() {
        orthanc_.reset();
        destination_.reset();
        files_.reset();
    }

    // The patient-root level is global state that the list test changes. Resetting it to 0 here
    // and in TearDown keeps each test starting in Study Root.
    void SetUp() override {
        ASSERT_GT(sampleFiles_, 0u) << korva::test::sampleStudyDir();
        ASSERT_TRUE(loaded_) << destination_->output();
        kvFendraSetPatientRootLevel(0);
    }
    void TearDown() override { kvFendraSetPatientRootLevel(0); }

    // "?expand" makes Orthanc return full resource objects rather than bare ids. A body that isn't
    // a JSON array yields an empty QJsonArray.
    static QJsonArray orthancList(const std::string& resources) {
        const auto reply = orthanc_->get("/" + resources + "?expand");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).array();
    }
    // Studies are mapped before series so each series can look up its ParentStudy UID. operator[]
    // would store an empty UID for an unknown parent rather than fail.
    static OrthancContent readContent() {
        OrthancContent content{orthancList("patients"),
                               orthancList("studies"),
                               orthancList("series"),
                               orthancList("instances"),
                               {},
                               {},
                               {}};
        for (const auto& value : content.studies) {
            const QJsonObject study = value.toObject();
            content.studyUid[study["ID"].toString()] =
                tag(study, "MainDicomTags", "StudyInstanceUID");
        }
        for (const auto& value : content.series) {
            const QJsonObject series = value.toObject();
            const std::string uid = tag(series, "MainDicomTags", "SeriesInstanceUID");
            content.seriesUid[series["ID"].toString()] = uid;
            content.studyAndSeries.emplace_back(content.studyUid[series["ParentStudy"].toString()],
                                                uid);
        }
        return content;
    }

    DicomPeer peer() const { return loopbackPeer("ORTHANCQR", orthanc_->dicomPort()); }

    // log_ is a per-test member, so each test's err() holds only its own output.
    CapturedLog log_;
    static inline std::unique_ptr<ProviderDestination> destination_;
    static inline std::unique_ptr<korva::test::OrthancServer> orthanc_;
    static inline std::unique_ptr<korva::test::TempDir> files_;
    static inline std::size_t sampleFiles_ = 0;
    static inline bool loaded_ = false;
    static inline OrthancContent content_;
};

// Each level pairs a listing through the query calls with the same fields built from Orthanc's own
// listing. Only the patient level runs in Patient Root.
TEST_F(SampleStudyOnOrthanc, EveryListLevelGivesTheRecordsOrthancHolds) {
    const DicomPeer archive = peer();
    const OrthancContent& held = content_;
    const struct {
        const char* level;
        bool patientRoot;
        std::function<Lines()> listed;
        std::function<Lines()> expected;
    } levels[] = {
        {"patient", true,
         [&] {
             PatientRecord* list = nullptr;
             // A result of 1 is expected for a successful query. The list is freed with its
             // matching clear call after its lines are copied out.
             EXPECT_EQ(kvFendraGetPatientList("KORVAQR", &archive, &list, nullptr), 1);
             Lines lines;
             for (const PatientRecord* p : records(list))
                 lines.insert(joined({p->patientId, p->patientName, p->birthDate, p->sex}));
             kvFendraClearPatientList(list);
             return lines;
         },
         [&] {
             return linesOf(held.patients, [](const QJsonObject& p) {
                 return joined({tag(p, "MainDicomTags", "PatientID"),
                                tag(p, "MainDicomTags", "PatientName"),
                                tag(p, "MainDicomTags", "PatientBirthDate"),
                                tag(p, "MainDicomTags", "PatientSex")});
             });
         }},
        {"study", false,
         [&] {
             StudyRecord* list = nullptr;
             EXPECT_EQ(kvFendraGetStudyList("KORVAQR", &archive, nullptr, &list, nullptr), 1);
             Lines lines;
             for (const StudyRecord* s : records(list))
                 lines.insert(joined({s->studyInstanceUid, s->studyDate, s->referringPhysician,
                                      s->studyDescription, s->studyId, s->patientId, s->patientName,
                                      s->birthDate, s->sex}));
             kvFendraClearStudyList(list);
             return lines;
         },
         [&] {
             return linesOf(held.studies, [](const QJsonObject& s) {
                 return joined({tag(s, "MainDicomTags", "StudyInstanceUID"),
                                tag(s, "MainDicomTags", "StudyDate"),
                                tag(s, "MainDicomTags", "ReferringPhysicianName"),
                                tag(s, "MainDicomTags", "StudyDescription"),
                                tag(s, "MainDicomTags", "StudyID"),
                                tag(s, "PatientMainDicomTags", "PatientID"),
                                tag(s, "PatientMainDicomTags", "PatientName"),
                                tag(s, "PatientMainDicomTags", "PatientBirthDate"),
                                tag(s, "PatientMainDicomTags", "PatientSex")});
             });
         }},
        {"series", false,
         [&] {
             Lines lines;
             // Series are queried once per study Orthanc holds, and each line carries the study
             // UID so the same series number in different studies stays distinct.
             for (const auto& [orthancId, study] : held.studyUid) {
                 SeriesRecord* list = nullptr;
                 EXPECT_EQ(kvFendraGetSeriesList("KORVAQR", &archive, nullptr, study.c_str(), &list,
                                                 nullptr),
                           1);
                 for (const SeriesRecord* s : records(list))
                     lines.insert(
                         joined({study, s->seriesInstanceUid, s->modality, s->seriesNumber}));
                 kvFendraClearSeriesList(list);
             }
             return lines;
         },
         [&] {
             return linesOf(held.series, [&](const QJsonObject& s) {
                 return joined({held.studyUid.at(s["ParentStudy"].toString()),
                                tag(s, "MainDicomTags", "SeriesInstanceUID"),
                                tag(s, "MainDicomTags", "Modality"),
                                tag(s, "MainDicomTags", "SeriesNumber")});
             });
         }},
        {"image", false,
         [&] {
             Lines lines;
             // Images are queried per (study, series) pair, so the image level covers every series
             // Orthanc listed.
             for (const auto& [study, series] : held.studyAndSeries) {
                 ImageRecord* list = nullptr;
                 EXPECT_EQ(kvFendraGetImageList("KORVAQR", &archive, nullptr, study.c_str(),
                                                series.c_str(), &list),
                           1);
                 for (const ImageRecord* i : records(list))
                     lines.insert(joined({series, i->sopInstanceUid, i->imageNumber}));
                 kvFendraClearImageList(list);
             }
             return lines;
         },
         [&] {
             return linesOf(held.instances, [&](const QJsonObject& i) {
                 return joined({held.seriesUid.at(i["ParentSeries"].toString()),
                                tag(i, "MainDicomTags", "SOPInstanceUID"),
                                tag(i, "MainDicomTags", "InstanceNumber")});
             });
         }},
    };
    // One instance per sample file plus the extra image confirms that every upload became exactly
    // one instance.
    ASSERT_EQ(held.instances.size(), static_cast<qsizetype>(sampleFiles_ + 1));
    for (const auto& level : levels) {
        SCOPED_TRACE(level.level);
        // The root level is set before the listing runs, because the query calls read it at call
        // time.
        kvFendraSetPatientRootLevel(level.patientRoot ? 1 : 0);
        const Lines expected = level.expected();
        // A non-empty expectation keeps two empty sets from passing as equal.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(level.listed(), expected) << log_.err();
    }
}

TEST_F(SampleStudyOnOrthanc, MovesOfAnImageAndOfAWholeSeriesArriveAtTheStoreProvider) {
    const DicomPeer archive = peer();
    // The sample's uncompressed MR series, and the first image of another series.
    std::string study, series, otherStudy, otherSeries;
    for (const auto& value : content_.series) {
        const QJsonObject s = value.toObject();
        const std::string studyUid = content_.studyUid.at(s["ParentStudy"].toString());
        const std::string seriesUid = tag(s, "MainDicomTags", "SeriesInstanceUID");
        // The series chosen for the whole-series move is the MR series numbered 1. Every other
        // series overwrites otherStudy and otherSeries, so the last non-matching series in
        // Orthanc's order is used for the single image.
        if (tag(s, "MainDicomTags", "Modality") == "MR" &&
            tag(s, "MainDicomTags", "SeriesNumber") == "1") {
            study = studyUid;
            series = seriesUid;
        } else {
            otherStudy = studyUid;
            otherSeries = seriesUid;
        }
    }
    ASSERT_FALSE(series.empty());
    Lines imagesOfSeries;
    std::string oneImage;
    for (const auto& value : content_.instances) {
        const QJsonObject i = value.toObject();
        const std::string& parent = content_.seriesUid.at(i["ParentSeries"].toString());
        // oneImage is the first instance of otherSeries in listing order.
        if (parent == series)
            imagesOfSeries.insert(tag(i, "MainDicomTags", "SOPInstanceUID"));
        else if (parent == otherSeries && oneImage.empty())
            oneImage = tag(i, "MainDicomTags", "SOPInstanceUID");
    }
    // More than one image makes the series move differ from a single-image move.
    ASSERT_GT(imagesOfSeries.size(), 1u);

    EXPECT_EQ(kvFendraMove("KORVAQR", &archive, kDestinationAE, nullptr, otherStudy.c_str(),
                           otherSeries.c_str(), oneImage.c_str()),
              1)
        << log_.err();
    // The provider keeps what it has received across moves until clear(), so this first check sees
    // exactly one image.
    EXPECT_EQ(destination_->received(), Lines{oneImage}) << destination_->output();

    // A whole series is one move per image of its list, as the dialog does it.
    ImageRecord* images = nullptr;
    ASSERT_EQ(
        kvFendraGetImageList("KORVAQR", &archive, nullptr, study.c_str(), series.c_str(), &images),
        1);
    for (const ImageRecord* image : records(images))
        EXPECT_EQ(kvFendraMove("KORVAQR", &archive, kDestinationAE, nullptr, study.c_str(),
                               series.c_str(), image->sopInstanceUid),
                  1)
            << log_.err();
    kvFendraClearImageList(images);
    // oneImage is still held by the provider, so it stays in the expected set.
    Lines expected = imagesOfSeries;
    expected.insert(oneImage);
    EXPECT_EQ(destination_->received(), expected) << destination_->output();

    // And by one move without a SOP Instance UID, in Study Root without a patient ID.
    destination_->clear();
    EXPECT_EQ(kvFendraMove("KORVAQR", &archive, kDestinationAE, nullptr, study.c_str(),
                           series.c_str(), nullptr),
              1)
        << log_.err();
    EXPECT_EQ(destination_->received(), imagesOfSeries) << destination_->output();
}

} // namespace
