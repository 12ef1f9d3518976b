#include "queryretrieve/dialogs/querydialogmodel.h"

#include "queryretrieve/dialogs/qnrstrings.h"
#include "queryretrieve/dialogs/rowordering.h"
#include "queryretrieve/engine/recordlist.h"
#include "queryretrieve/engine/studydatepreset.h"

#include "platform/profile.h"
#include "platform/ui.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <numeric>

namespace fendra::dialogs {

using engine::fieldText;
using engine::setField;

namespace {

const QString kPeersSection = QStringLiteral("DicomPeers");
const QString kSettingsSection = QStringLiteral("Settings");
const QString kPatientFilterSection = QStringLiteral("PatientFilter");
const QString kStudyFilterSection = QStringLiteral("StudyFilter");

// Every status change is followed by this many rounds of pending window messages, so that the
// dialog repaints and the close button can be pressed between two moves.
const int kPumpRounds = 5;

template <std::size_t N> QString fieldString(const char (&field)[N]) {
    return QString::fromLatin1(fieldText(field).c_str());
}

template <std::size_t N> void setFieldString(char (&field)[N], const QString& text) {
    setField(field, text.toLatin1().toStdString());
}

void sortPeers(std::vector<DicomPeer>& peers) {
    std::stable_sort(peers.begin(), peers.end(), [](const DicomPeer& a, const DicomPeer& b) {
        return fieldString(a.name).compare(fieldString(b.name), Qt::CaseInsensitive) < 0;
    });
}

int rowIfValid(int row, std::size_t count) {
    return row >= 0 && static_cast<std::size_t>(row) < count ? row : -1;
}

template <typename Record> std::vector<Record> takeList(Record* head) {
    std::vector<Record> rows;
    for (const Record* record = head; record; record = record->next) {
        rows.push_back(*record);
        rows.back().next = nullptr;
    }
    engine::clearList(head);
    return rows;
}

// "Retrieving image %d/%d..." filled without handing a translated text to printf.
QString retrievingText(int counter, int total) {
    QString text = qnrString(kRetrievingImage);
    for (const int value : {counter, total}) {
        const int at = text.indexOf(QStringLiteral("%d"));
        if (at < 0)
            break;
        text.replace(at, 2, QString::number(value));
    }
    return text;
}

void tidyPatientFields(StudyRecord& study) {
    std::replace(std::begin(study.patientName), std::end(study.patientName), '^', ' ');
    if (std::islower(static_cast<unsigned char>(study.sex[0])))
        study.sex[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(study.sex[0])));
}

} // namespace

QueryDialogModel::QueryDialogModel(const QString& callingAE, std::vector<DicomPeer> queryPeers,
                                   std::vector<DicomPeer> destinationPeers, Verifier verify)
    : callingAE_(callingAE), callingAELatin1_(callingAE.toLatin1()),
      queryPeers_(std::move(queryPeers)), destinationPeers_(std::move(destinationPeers)),
      verify_(std::move(verify)), profile_(std::make_unique<platform::Profile>("Fendra32")),
      status_(qnrString(kReady)) {
    sortPeers(queryPeers_);
    sortPeers(destinationPeers_);
}

QueryDialogModel::~QueryDialogModel() = default;

void QueryDialogModel::open() {
    queryPeerRow_ =
        rowIfValid(profile_->readInt(kPeersSection, "LastPeerIndex", 0), queryPeers_.size());
    destinationPeerRow_ = rowIfValid(profile_->readInt(kPeersSection, "LastDstPeerIndex", 0),
                                     destinationPeers_.size());
    notify(Change::Peers);
    setSortType(profile_->readInt(kSettingsSection, "QnRSortType", 1));
    patientRoot_ = profile_->readInt(kSettingsSection, "PatientRoot", 0) != 0;
    setFieldString(patientFilter_.patientName,
                   profile_->readString(kPatientFilterSection, "PatientName", {}));
    setFieldString(patientFilter_.sex,
                   profile_->readString(kPatientFilterSection, "PatientSex", {}));
    setFieldString(patientFilter_.birthDate,
                   profile_->readString(kPatientFilterSection, "PatientBirthDate", {}));
    setFieldString(patientFilter_.patientId,
                   profile_->readString(kPatientFilterSection, "PatientId", {}));
    dateEncoding_ = profile_->readInt(kStudyFilterSection, "StudyDateEncoding", 0);
    setFieldString(studyFilter_.studyDescription,
                   profile_->readString(kStudyFilterSection, "StudyDescription", {}));
    setFieldString(studyFilter_.studyId, profile_->readString(kStudyFilterSection, "StudyId", {}));
    encodeStudyDate();
}

void QueryDialogModel::selectQueryPeer(int row) {
    queryPeerRow_ = rowIfValid(row, queryPeers_.size());
}

void QueryDialogModel::selectDestinationPeer(int row) {
    destinationPeerRow_ = rowIfValid(row, destinationPeers_.size());
}

bool QueryDialogModel::imageSelected(int row) const {
    return rowIfValid(row, imageSelected_.size()) >= 0 && imageSelected_[row];
}

void QueryDialogModel::setImageSelected(int row, bool selected) {
    if (rowIfValid(row, imageSelected_.size()) >= 0)
        imageSelected_[row] = selected;
}

QString QueryDialogModel::closeButtonText() const {
    return qnrString(busy_ ? kAbort : kClose);
}

void QueryDialogModel::notify(Change change) {
    if (onChange_)
        onChange_(change);
}

void QueryDialogModel::setStatus(const QString& text) {
    status_ = text;
    notify(Change::Status);
    platform::ui().pumpMessages(kPumpRounds);
}

void QueryDialogModel::setStatusString(int id) {
    setStatus(qnrString(id));
}

void QueryDialogModel::setBusy(bool busy) {
    busy_ = busy;
    notify(Change::Busy);
}

void QueryDialogModel::clearLists() {
    studies_.clear();
    studyArrival_.clear();
    series_.clear();
    images_.clear();
    imageSelected_.clear();
    studyRow_ = seriesRow_ = handledStudyRow_ = handledSeriesRow_ = -1;
    notify(Change::Lists);
}

const char* QueryDialogModel::patientIdForLowerLevels() const {
    if (!patientRoot_ || studyRow_ < 0)
        return nullptr;
    return studies_[studyRow_].patientId;
}

void QueryDialogModel::encodeStudyDate() {
    setField(studyFilter_.studyDate,
             engine::encodeStudyDatePreset(dateEncoding_, std::time(nullptr)));
}

void QueryDialogModel::update() {
    if (queryPeerRow_ < 0)
        return;
    const DicomPeer peer = queryPeers_[queryPeerRow_];
    setStatusString(kSendingVerification);
    if (peer.port == 0)
        return;
    bool verified;
    {
        const platform::WaitCursor wait;
        verified = verify_ &&
                   verify_(callingAELatin1_.constData(), peer.aeTitle, peer.host, peer.port) != 0;
    }
    if (!verified) {
        setStatusString(kReady);
        platform::ui().messageBox(qnrString(kVerificationError),
                                  dialogText("Dicom Query and Retrieve"), platform::Buttons::Ok,
                                  platform::Icon::Warning);
        return;
    }
    setStatusString(kVerificationSuccessful);
    clearLists();
    setBusy(true);
    kvFendraSetPatientRootLevel(patientRoot_ ? 1 : 0);
    std::vector<StudyRecord> found;
    if (!collectStudies(peer, found)) {
        setStatusString(kReady);
        setBusy(false);
        return;
    }
    showStudies(std::move(found));
    setBusy(false);
}

bool QueryDialogModel::collectStudies(const DicomPeer& peer, std::vector<StudyRecord>& found) {
    const char* callingAE = callingAELatin1_.constData();
    if (!patientRoot_) {
        setStatusString(kAskingStudies);
        StudyRecord* studies = nullptr;
        bool ok;
        {
            const platform::WaitCursor wait;
            ok = kvFendraGetStudyList(callingAE, &peer, nullptr, &studies, &studyFilter_) != 0;
        }
        found = takeList(studies);
        if (ok)
            setStatusString(kStudiesReceived);
        return ok;
    }
    setStatusString(kAskingPatients);
    PatientRecord* patientList = nullptr;
    bool ok;
    {
        const platform::WaitCursor wait;
        ok = kvFendraGetPatientList(callingAE, &peer, &patientList, &patientFilter_) != 0;
    }
    const std::vector<PatientRecord> patients = takeList(patientList);
    if (!ok)
        return false;
    setStatusString(kPatientsReceived);
    for (const PatientRecord& patient : patients) {
        setStatusString(kAskingStudies);
        StudyRecord* studies = nullptr;
        {
            const platform::WaitCursor wait;
            ok = kvFendraGetStudyList(callingAE, &peer, patient.patientId, &studies,
                                      &studyFilter_) != 0;
        }
        std::vector<StudyRecord> ofPatient = takeList(studies);
        if (!ok)
            return false;
        setStatusString(kStudiesReceived);
        for (StudyRecord& study : ofPatient) {
            std::memcpy(study.patientId, patient.patientId, sizeof study.patientId);
            std::memcpy(study.patientName, patient.patientName, sizeof study.patientName);
            std::memcpy(study.birthDate, patient.birthDate, sizeof study.birthDate);
            std::memcpy(study.sex, patient.sex, sizeof study.sex);
            found.push_back(study);
        }
    }
    return true;
}

void QueryDialogModel::insertStudy(const StudyRecord& study, int arrival) {
    const std::size_t row =
        insertionRow(studies_, study, [this](const StudyRecord& a, const StudyRecord& b) {
            return compareStudies(a, b, sortType_);
        });
    studies_.insert(studies_.begin() + static_cast<std::ptrdiff_t>(row), study);
    studyArrival_.insert(studyArrival_.begin() + static_cast<std::ptrdiff_t>(row), arrival);
}

void QueryDialogModel::showStudies(std::vector<StudyRecord> found) {
    int arrival = 0;
    for (StudyRecord& study : found) {
        tidyPatientFields(study);
        insertStudy(study, arrival++);
    }
    notify(Change::Lists);
    setStatusString(kReady);
    selectStudy(0);
}

void QueryDialogModel::selectStudy(int row) {
    row = rowIfValid(row, studies_.size());
    if (row < 0 || row == handledStudyRow_ || queryPeerRow_ < 0)
        return;
    studyRow_ = handledStudyRow_ = row;
    // A row chosen while messages are pumped below takes over; this one then stops.
    const int selection = ++studySelections_;
    ++seriesSelections_;
    series_.clear();
    images_.clear();
    imageSelected_.clear();
    seriesRow_ = handledSeriesRow_ = -1;
    notify(Change::Lists);

    const DicomPeer peer = queryPeers_[queryPeerRow_];
    setStatusString(kAskingSeries);
    if (selection != studySelections_)
        return;
    SeriesRecord filter{};
    SeriesRecord* list = nullptr;
    bool ok;
    {
        const platform::WaitCursor wait;
        ok = kvFendraGetSeriesList(callingAELatin1_.constData(), &peer, patientIdForLowerLevels(),
                                   studies_[row].studyInstanceUid, &list, &filter) != 0;
    }
    std::vector<SeriesRecord> found = takeList(list);
    if (!ok) {
        setStatusString(kReady);
        return;
    }
    setStatusString(kSeriesReceived);
    if (selection != studySelections_)
        return;
    // Series have no sort key: they keep the archive's order.
    series_ = std::move(found);
    notify(Change::Lists);
    selectSeries(0);
}

void QueryDialogModel::selectSeries(int row) {
    row = rowIfValid(row, series_.size());
    if (row < 0 || row == handledSeriesRow_ || studyRow_ < 0 || queryPeerRow_ < 0)
        return;
    seriesRow_ = handledSeriesRow_ = row;
    const int selection = ++seriesSelections_;
    images_.clear();
    imageSelected_.clear();
    notify(Change::Lists);

    const DicomPeer peer = queryPeers_[queryPeerRow_];
    setStatusString(kAskingImages);
    if (selection != seriesSelections_)
        return;
    ImageRecord* list = nullptr;
    bool ok;
    {
        const platform::WaitCursor wait;
        ok = kvFendraGetImageList(callingAELatin1_.constData(), &peer, patientIdForLowerLevels(),
                                  studies_[studyRow_].studyInstanceUid,
                                  series_[row].seriesInstanceUid, &list) != 0;
    }
    std::vector<ImageRecord> found = takeList(list);
    setStatusString(kReady);
    if (!ok || selection != seriesSelections_)
        return;
    for (const ImageRecord& image : found)
        images_.insert(images_.begin() +
                           static_cast<std::ptrdiff_t>(insertionRow(images_, image, compareImages)),
                       image);
    imageSelected_.assign(images_.size(), false);
    notify(Change::Lists);
}

bool QueryDialogModel::retrievable() const {
    return studyRow_ >= 0 && seriesRow_ >= 0 && queryPeerRow_ >= 0 &&
           queryPeers_[queryPeerRow_].port != 0 && destinationPeerRow_ >= 0 &&
           destinationPeers_[destinationPeerRow_].port != 0;
}

void QueryDialogModel::retrieveImages() {
    setBusy(true);
    if (!retrievable()) {
        setBusy(false);
        return;
    }
    const DicomPeer peer = queryPeers_[queryPeerRow_];
    const DicomPeer destination = destinationPeers_[destinationPeerRow_];
    const StudyRecord study = studies_[studyRow_];
    const SeriesRecord series = series_[seriesRow_];
    const char* patientId = patientIdForLowerLevels() ? study.patientId : nullptr;
    // The list may change while messages are pumped; the loop works on what was selected.
    std::vector<ImageRecord> chosen;
    for (std::size_t row = 0; row < images_.size(); ++row)
        if (imageSelected_[row])
            chosen.push_back(images_[row]);

    platform::ui().beginWaitCursor();
    abortRequested_ = false;
    int lastMove = 1;
    int counter = 0;
    const int total = static_cast<int>(chosen.size());
    for (const ImageRecord& image : chosen) {
        ++counter;
        setStatus(retrievingText(counter, total));
        lastMove =
            kvFendraMove(callingAELatin1_.constData(), &peer, destination.aeTitle, patientId,
                         study.studyInstanceUid, series.seriesInstanceUid, image.sopInstanceUid);
        if (lastMove == 0 || abortRequested_)
            break;
        setStatusString(kReady);
    }
    abortRequested_ = false;
    platform::ui().endWaitCursor();
    setStatusString(kReady);
    if (lastMove == 0) {
        setStatusString(kRetrieveError);
        platform::ui().beep();
    }
    setBusy(false);
}

void QueryDialogModel::retrieveSeries() {
    imageSelected_.assign(images_.size(), true);
    notify(Change::Lists);
    retrieveImages();
}

bool QueryDialogModel::requestClose() {
    if (busy_) {
        abortRequested_ = true;
        return false;
    }
    profile_->writeInt(kPeersSection, "LastPeerIndex", queryPeerRow_);
    profile_->writeInt(kPeersSection, "LastDstPeerIndex", destinationPeerRow_);
    profile_->writeInt(kSettingsSection, "QnRSortType", sortType_);
    profile_->writeInt(kSettingsSection, "PatientRoot", patientRoot_ ? 1 : 0);
    return true;
}

void QueryDialogModel::setSortType(int sortType) {
    sortType_ = sortType == 0 ? 0 : 1;
    profile_->writeInt(kSettingsSection, "QnRSortType", sortType_);
    if (studies_.empty()) {
        notify(Change::Lists);
        return;
    }
    const int selectedArrival = studyRow_ >= 0 ? studyArrival_[studyRow_] : -1;
    std::vector<int> byArrival(studies_.size());
    std::iota(byArrival.begin(), byArrival.end(), 0);
    std::sort(byArrival.begin(), byArrival.end(),
              [this](int a, int b) { return studyArrival_[a] < studyArrival_[b]; });
    std::vector<StudyRecord> previous;
    for (const int row : byArrival)
        previous.push_back(studies_[row]);
    studies_.clear();
    studyArrival_.clear();
    for (std::size_t arrival = 0; arrival < previous.size(); ++arrival)
        insertStudy(previous[arrival], static_cast<int>(arrival));
    if (selectedArrival >= 0) {
        const auto at = std::find(studyArrival_.begin(), studyArrival_.end(), selectedArrival);
        studyRow_ = handledStudyRow_ = static_cast<int>(at - studyArrival_.begin());
    }
    notify(Change::Lists);
}

FilterParameters QueryDialogModel::parameters() const {
    FilterParameters values;
    values.patientRoot = patientRoot_;
    values.patientName = fieldString(patientFilter_.patientName);
    values.patientSex = fieldString(patientFilter_.sex);
    values.patientBirthDate = fieldString(patientFilter_.birthDate);
    values.patientId = fieldString(patientFilter_.patientId);
    values.dateEncoding = dateEncoding_;
    values.studyDescription = fieldString(studyFilter_.studyDescription);
    values.studyId = fieldString(studyFilter_.studyId);
    return values;
}

void QueryDialogModel::applyParameters(const FilterParameters& values) {
    const bool modelChanged = values.patientRoot != patientRoot_;
    patientRoot_ = values.patientRoot;
    setFieldString(patientFilter_.patientName, values.patientName);
    setFieldString(patientFilter_.sex, values.patientSex);
    setFieldString(patientFilter_.birthDate, values.patientBirthDate);
    setFieldString(patientFilter_.patientId, values.patientId);
    dateEncoding_ = values.dateEncoding;
    setFieldString(studyFilter_.studyDescription, values.studyDescription);
    setFieldString(studyFilter_.studyId, values.studyId);
    encodeStudyDate();

    profile_->writeString(kPatientFilterSection, "PatientName",
                          fieldString(patientFilter_.patientName));
    profile_->writeString(kPatientFilterSection, "PatientSex", fieldString(patientFilter_.sex));
    profile_->writeString(kPatientFilterSection, "PatientBirthDate",
                          fieldString(patientFilter_.birthDate));
    profile_->writeString(kPatientFilterSection, "PatientId",
                          fieldString(patientFilter_.patientId));
    profile_->writeInt(kStudyFilterSection, "StudyDateEncoding", dateEncoding_);
    profile_->writeString(kStudyFilterSection, "StudyDescription",
                          fieldString(studyFilter_.studyDescription));
    profile_->writeString(kStudyFilterSection, "StudyId", fieldString(studyFilter_.studyId));
    if (modelChanged) {
        clearLists();
        update();
    }
}

} // namespace fendra::dialogs
