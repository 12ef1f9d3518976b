// Every list level, the filters and the moves against real archives loaded with the sample
// archive: Orthanc and the toolkit's dcmqrscp, each with the store provider as a destination it
// knows.
#include "archivefixture.h"
#include "capturedlog.h"
#include "providerdestination.h"

#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/engine/studydatepreset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace fendra::test;
using korva::test::ChildProcess;
using korva::test::TempDir;

namespace {

// The store provider answers to this AE title. Both archives register it under the name
// "korvadest".
const char* const kDestinationAE = "KORVADEST";

// One loaded archive of either kind, with a destination registered in it.
class LoadedArchive {
public:
    virtual ~LoadedArchive() = default;
    virtual bool ready() const = 0;
    virtual DicomPeer peer() const = 0;
};

class OrthancArchive : public LoadedArchive {
public:
    // Orthanc is started knowing the destination. `&&` short-circuits, so uploading stops at the
    // first failure and loaded_ stays false.
    OrthancArchive(const ProviderDestination& destination,
                   const std::vector<std::filesystem::path>& files)
        : server_("ORTHANCQR", {{"korvadest", destination.aeTitle(), destination.port()}}) {
        loaded_ = server_.running();
        for (const auto& file : files)
            loaded_ = loaded_ && server_.upload(file);
    }
    bool ready() const override { return loaded_; }
    DicomPeer peer() const override { return loopbackPeer("ORTHANCQR", server_.dicomPort()); }

private:
    korva::test::OrthancServer server_;
    bool loaded_ = false;
};

class DcmqrscpArchive : public LoadedArchive {
public:
    DcmqrscpArchive(const ProviderDestination& destination,
                    const std::vector<std::filesystem::path>& files)
        : port_(korva::test::freeLoopbackPort()) {
        std::filesystem::create_directories(dir_ / "db");
        const auto config = dir_ / "dcmqrscp.cfg";
        // The configuration gives dcmqrscp its port and the destination in its host table. It also
        // gives one read-write storage area, answering as DCMQRSCP to any caller.
        std::ofstream(config) << "NetworkTCPPort = " << port_ << "\n"
                              << "MaxPDUSize = 16384\nMaxAssociations = 16\n"
                              << "HostTable BEGIN\n"
                              << "korvadest = (" << destination.aeTitle() << ", 127.0.0.1, "
                              << destination.port() << ")\n"
                              << "HostTable END\nVendorTable BEGIN\nVendorTable END\n"
                              << "AETable BEGIN\n"
                              << "DCMQRSCP " << (dir_ / "db").string() << " RW (200, 1024mb) ANY\n"
                              << "AETable END\n";
        // The server's output goes to a log file inside the temporary directory.
        process_ =
            ChildProcess({"dcmqrscp", "-c", config.string()}, (dir_ / "dcmqrscp.log").string());
        // If the port never opens, loaded_ stays false and ready() reports the failure.
        if (!korva::test::waitForPort(port_))
            return;
        // All sample files go through a single storescu run, and only a zero exit code counts as
        // loaded.
        std::vector<std::string> store = {"storescu", "-aec", "DCMQRSCP", "127.0.0.1",
                                          std::to_string(port_)};
        for (const auto& file : files)
            store.push_back(file.string());
        loaded_ = korva::test::runCommand(store).exitCode == 0;
    }
    bool ready() const override { return loaded_; }
    DicomPeer peer() const override { return loopbackPeer("DCMQRSCP", port_); }

private:
    // Declared before port_ and process_, so the directory exists before the constructor writes
    // into it. The child process object is destroyed before the directory.
    TempDir dir_{"fendra-dcmqrscp"};
    int port_;
    ChildProcess process_;
    bool loaded_ = false;
};

class RealArchive : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The destination must be up first, because both archives register its port and AE title.
        ASSERT_TRUE(destination_.ready()) << destination_.output();
        files_ = writeSampleArchive(filesDir_.path());
        if (GetParam() == "orthanc")
            archive_ = std::make_unique<OrthancArchive>(destination_, files_);
        else
            archive_ = std::make_unique<DcmqrscpArchive>(destination_, files_);
        ASSERT_TRUE(archive_->ready());
        peer_ = archive_->peer();
        // The root level is process-wide, so every test starts in Study Root whatever ran before.
        kvFendraSetPatientRootLevel(0);
    }
    void TearDown() override { kvFendraSetPatientRootLevel(0); }

    // Each returned list is handed to a shared_ptr that frees it with kvFendraClearStudyList when
    // the fixture ends. Lists are freed even when an assertion stops the test.
    StudyRecord* studies(const char* patientId, const StudyRecord& filter, int expectedResult = 1) {
        StudyRecord* list = nullptr;
        EXPECT_EQ(kvFendraGetStudyList("KORVAQR", &peer_, patientId, &list, &filter),
                  expectedResult);
        // Kept in lists_, so pointers into the list stay valid for the rest of the test.
        lists_.push_back(std::shared_ptr<StudyRecord>(list, kvFendraClearStudyList));
        return list;
    }

    std::set<std::string> studyUidsFor(const StudyRecord& filter) {
        return fieldSet(studies(nullptr, filter), &StudyRecord::studyInstanceUid);
    }

    CapturedLog log_;
    TempDir filesDir_{"fendra-files"};
    std::vector<std::filesystem::path> files_;
    ProviderDestination destination_{kDestinationAE};
    std::unique_ptr<LoadedArchive> archive_;
    DicomPeer peer_{};
    std::vector<std::shared_ptr<StudyRecord>> lists_;
};

TEST_P(RealArchive, StudyRootListsEveryLevel) {
    // An all-empty filter matches every study, three in this sample.
    const StudyRecord any{};
    const StudyRecord* list = studies(nullptr, any);
    ASSERT_EQ(records(list).size(), 3u) << log_.err();
    const StudyRecord* john = nullptr;
    for (const StudyRecord* s : records(list))
        if (std::string(s->studyInstanceUid) == kSampleRoot + "1")
            john = s;
    ASSERT_NE(john, nullptr);
    EXPECT_STREQ(john->patientId, "P1");
    EXPECT_STREQ(john->patientName, "DOE^JOHN");
    EXPECT_STREQ(john->birthDate, "19700101");
    EXPECT_STREQ(john->sex, "M");
    EXPECT_STREQ(john->studyDate, "20230105");
    EXPECT_STREQ(john->studyDescription, "CHEST CT");
    EXPECT_STREQ(john->studyId, "ST1");
    EXPECT_STREQ(john->referringPhysician, "HOUSE^GREG");

    SeriesRecord seriesFilter{};
    SeriesRecord* series = nullptr;
    // A null patient ID asks in Study Root.
    ASSERT_EQ(kvFendraGetSeriesList("KORVAQR", &peer_, nullptr, john->studyInstanceUid, &series,
                                    &seriesFilter),
              1);
    std::set<std::string> seen;
    for (const SeriesRecord* s : records(series))
        seen.insert(std::string(s->modality) + "/" + s->seriesNumber + "/" + s->seriesInstanceUid);
    EXPECT_EQ(seen, (std::set<std::string>{"CT/1/" + kSampleRoot + "1.1",
                                           "MR/2/" + kSampleRoot + "1.2"}));
    kvFendraClearSeriesList(series);

    ImageRecord* images = nullptr;
    const std::string seriesUid = kSampleRoot + "1.1";
    ASSERT_EQ(kvFendraGetImageList("KORVAQR", &peer_, nullptr, john->studyInstanceUid,
                                   seriesUid.c_str(), &images),
              1);
    seen.clear();
    for (const ImageRecord* i : records(images))
        seen.insert(std::string(i->imageNumber) + "/" + i->sopInstanceUid);
    EXPECT_EQ(seen, (std::set<std::string>{"1/" + seriesUid + ".1", "2/" + seriesUid + ".2",
                                           "3/" + seriesUid + ".3"}));
    kvFendraClearImageList(images);
}

TEST_P(RealArchive, PatientRootWalkLeavesStudyPatientFieldsEmpty) {
    // Switches the engine to Patient Root, which the patient list and the patient-ID queries below
    // use.
    kvFendraSetPatientRootLevel(1);
    PatientRecord filter{};
    PatientRecord* patients = nullptr;
    ASSERT_EQ(kvFendraGetPatientList("KORVAQR", &peer_, &patients, &filter), 1) << log_.err();
    std::set<std::string> seen;
    for (const PatientRecord* p : records(patients))
        seen.insert(std::string(p->patientId) + "/" + p->patientName + "/" + p->birthDate + "/" +
                    p->sex);
    // P3 has no birth date, so its entry shows two slashes with nothing between them.
    EXPECT_EQ(seen, (std::set<std::string>{"P1/DOE^JOHN/19700101/M", "P2/SMITH^ANNA/19801231/F",
                                           "P3/DOE^JANE//O"}));
    kvFendraClearPatientList(patients);

    const StudyRecord any{};
    const StudyRecord* list = studies("P1", any);
    ASSERT_EQ(records(list).size(), 1u);
    EXPECT_EQ(std::string(list->studyInstanceUid), kSampleRoot + "1");
    EXPECT_STREQ(list->patientName, "");
    EXPECT_STREQ(list->patientId, "");

    SeriesRecord seriesFilter{};
    // The modality filter keeps only the MR series, number 2, which holds two images.
    std::strcpy(seriesFilter.modality, "MR");
    SeriesRecord* series = nullptr;
    ASSERT_EQ(kvFendraGetSeriesList("KORVAQR", &peer_, "P1", list->studyInstanceUid, &series,
                                    &seriesFilter),
              1);
    ASSERT_EQ(records(series).size(), 1u);
    EXPECT_STREQ(series->seriesNumber, "2");
    ImageRecord* images = nullptr;
    ASSERT_EQ(kvFendraGetImageList("KORVAQR", &peer_, "P1", list->studyInstanceUid,
                                   series->seriesInstanceUid, &images),
              1);
    EXPECT_EQ(records(images).size(), 2u);
    kvFendraClearImageList(images);
    kvFendraClearSeriesList(series);
}

TEST_P(RealArchive, FiltersNarrowTheLists) {
    // The date presets are encoded against the current time. In this sample, presets 1 and 3 both
    // match only study 2.
    const std::time_t now = std::time(nullptr);
    const struct {
        std::string date;
        std::string description;
        std::set<std::string> expected;
    } cases[] = {
        {fendra::engine::encodeStudyDatePreset(1, now), "", {kSampleRoot + "2"}},
        {fendra::engine::encodeStudyDatePreset(3, now), "", {kSampleRoot + "2"}},
        {"20230101-20230131", "", {kSampleRoot + "1"}},
        {"-19991231", "", {kSampleRoot + "3"}},
        {"", "KNEE", {kSampleRoot + "3"}},
        {"", "NOTHING", {}},
    };
    for (const auto& c : cases) {
        StudyRecord filter{};
        std::strcpy(filter.studyDate, c.date.c_str());
        std::strcpy(filter.studyDescription, c.description.c_str());
        EXPECT_EQ(studyUidsFor(filter), c.expected) << c.date << " " << c.description;
    }

    // Filtering by patient name goes through the patient list, so Patient Root is switched on
    // first.
    kvFendraSetPatientRootLevel(1);
    PatientRecord byName{};
    std::strcpy(byName.patientName, "DOE*");
    PatientRecord* patients = nullptr;
    ASSERT_EQ(kvFendraGetPatientList("KORVAQR", &peer_, &patients, &byName), 1);
    EXPECT_EQ(fieldSet(patients, &PatientRecord::patientId), (std::set<std::string>{"P1", "P3"}));
    kvFendraClearPatientList(patients);
}

TEST_P(RealArchive, MovesImagesAndSeriesToTheDestination) {
    const std::string study = kSampleRoot + "1";
    const std::string series = study + ".1";
    // Moves one image without a patient ID. Only that image may arrive.
    EXPECT_EQ(kvFendraMove("KORVAQR", &peer_, kDestinationAE, nullptr, study.c_str(),
                           series.c_str(), (series + ".2").c_str()),
              1)
        << log_.err();
    EXPECT_EQ(destination_.received(), (std::set<std::string>{series + ".2"}));

    // The whole series by one move per image, as the dialog does, in Patient Root.
    kvFendraSetPatientRootLevel(1);
    const std::string other = study + ".2";
    ImageRecord* images = nullptr;
    ASSERT_EQ(kvFendraGetImageList("KORVAQR", &peer_, "P1", study.c_str(), other.c_str(), &images),
              1);
    // One move per image, each naming its SOP Instance UID.
    for (const ImageRecord* image : records(images))
        EXPECT_EQ(kvFendraMove("KORVAQR", &peer_, kDestinationAE, "P1", study.c_str(),
                               other.c_str(), image->sopInstanceUid),
                  1)
            << log_.err();
    kvFendraClearImageList(images);
    const std::set<std::string> expected = {series + ".2", other + ".1", other + ".2"};
    EXPECT_EQ(destination_.received(), expected);

    // Without a SOP Instance UID the whole series is asked for, and both archives send it.
    EXPECT_EQ(kvFendraMove("KORVAQR", &peer_, kDestinationAE, "P1", study.c_str(), series.c_str(),
                           nullptr),
              1)
        << log_.err();
    std::set<std::string> afterSeries = expected;
    afterSeries.insert({series + ".1", series + ".3"});
    EXPECT_EQ(destination_.received(), afterSeries);
}

TEST_P(RealArchive, MoveToAnUnknownDestinationFails) {
    const std::string study = kSampleRoot + "1";
    const std::string series = study + ".1";
    // The archive has no entry for "NOBODY". The move returns 0 and nothing arrives.
    EXPECT_EQ(kvFendraMove("KORVAQR", &peer_, "NOBODY", nullptr, study.c_str(), series.c_str(),
                           (series + ".1").c_str()),
              0);
    EXPECT_TRUE(destination_.received().empty());
}

TEST_P(RealArchive, DebugTracesEveryFoundRecordAndTurnsVerboseOn) {
    auto& engine = fendra::engine::settings();
    // Verbose is switched off first, so the check below shows that debug turned it on.
    engine.verbose = false;
    kvFendraSetDebug(1);
    const StudyRecord any{};
    studies("P1", any);
    const std::string study = kSampleRoot + "1";
    const std::string series = study + ".2";
    ImageRecord* images = nullptr;
    EXPECT_EQ(
        kvFendraGetImageList("KORVAQR", &peer_, nullptr, study.c_str(), series.c_str(), &images),
        1);
    kvFendraClearImageList(images);
    kvFendraSetDebug(0);
    EXPECT_TRUE(engine.verbose); // stays on once debug ran an operation
    engine.verbose = false;

    const std::string out = log_.out();
    // The searches fix an order: the query trace, then the request header, then the found study,
    // then the end of the query.
    const std::size_t start = out.find("#QNR# QUERY study list for \n      patID=P1\n");
    const std::size_t header = out.find("*** QnR REQUEST ");
    const std::size_t found = out.find("#QNR# Found Study : " + study + "\n      DATE=20230105\n");
    const std::size_t end = out.find("#QNR# END_OF_QUERY study list\n");
    ASSERT_NE(start, std::string::npos) << out;
    EXPECT_LT(start, header);
    EXPECT_LT(header, found);
    EXPECT_LT(found, end);
    EXPECT_NE(end, std::string::npos);
    EXPECT_NE(out.find("#QNR# QUERY image list for \n      patID=(none)\n      studyUID=" + study +
                       "\n      seriesUID=" + series + "\n"),
              std::string::npos);
    EXPECT_NE(out.find("#QNR# Found image : " + series + ".1 NUMBER=1\n"), std::string::npos);
}

// Each parameter doubles as the test name suffix, so results read as …/orthanc and …/dcmqrscp.
INSTANTIATE_TEST_SUITE_P(Archives, RealArchive, testing::Values("orthanc", "dcmqrscp"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

} // namespace
