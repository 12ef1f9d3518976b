/*
 * Holds the state behind the query/retrieve window and runs its network steps. It verifies a peer,
 * lists studies either directly or per patient in patient-root mode, lists the series and images
 * of the chosen rows, and moves chosen images to a destination peer. Each step runs on
 * NetworkWorker, and status changes pump the window's messages, so Abort can be pressed between
 * steps; abortRequested_ and busyDepth_ coordinate this. Selections cascade: Update opens the
 * first study, a study opens its first series, and each level clears those below it. Settings and
 * filters are read from the "Fendra32" profile in open() and written back as they change and on
 * close.
 */
#include "queryretrieve/dialogs/querydialogmodel.h"

#include "queryretrieve/dialogs/networkworker.h"
#include "queryretrieve/dialogs/qnrstrings.h"
#include "queryretrieve/dialogs/rowordering.h"
#include "queryretrieve/engine/enginesettings.h"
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

// Profile section names shared by open(), requestClose(), setSortType() and applyParameters().
const QString kPeersSection = QStringLiteral("DicomPeers");
const QString kSettingsSection = QStringLiteral("Settings");
const QString kPatientFilterSection = QStringLiteral("PatientFilter");
const QString kStudyFilterSection = QStringLiteral("StudyFilter");

// Every status change is followed by this many rounds of pending window messages, so that the
// dialog repaints and the close button can be pressed between two moves.
const int kPumpRounds = 5;

// The engine's built-in DIMSE timeout, used when the profile holds no value or a value of zero or
// less.
const int kDefaultResponseTimeout = engine::Timeouts{}.dimseSeconds;

// Reads a fixed-size char field through fieldText and decodes its bytes as Latin-1.
template <std::size_t N> QString fieldString(const char (&field)[N]) {
    return QString::fromLatin1(fieldText(field).c_str());
}

// The reverse of fieldString. The text is encoded as Latin-1 before setField stores it in the
// array.
template <std::size_t N> void setFieldString(char (&field)[N], const QString& text) {
    setField(field, text.toLatin1().toStdString());
}

// Sorts by name without regard to case; the sort is stable, so equal names keep their given order.
// The peer rows saved in the profile refer to this sorted order.
void sortPeers(std::vector<DicomPeer>& peers) {
    std::stable_sort(peers.begin(), peers.end(), [](const DicomPeer& a, const DicomPeer& b) {
        return fieldString(a.name).compare(fieldString(b.name), Qt::CaseInsensitive) < 0;
    });
}

// Maps any row outside the list to -1: row 3 of 3 gives -1, and so does any negative row. The
// size_t cast comes only after the sign check, so a negative row cannot wrap to a large value.
int rowIfValid(int row, std::size_t count) {
    return row >= 0 && static_cast<std::size_t>(row) < count ? row : -1;
}

// Copies the engine's linked list into a vector and then frees the list with clearList. Each
// copy's next pointer is nulled, so no element points into freed nodes. A null head gives an empty
// vector.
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

// Every '^' in the whole name array becomes a space. A lower-case first sex character is raised,
// so "f" becomes "F".
void tidyPatientFields(StudyRecord& study) {
    std::replace(std::begin(study.patientName), std::end(study.patientName), '^', ' ');
    if (std::islower(static_cast<unsigned char>(study.sex[0])))
        study.sex[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(study.sex[0])));
}

} // namespace

// The Latin-1 copy of the calling AE keeps one buffer whose constData() every network call can
// use. The peers are sorted before open() restores the stored rows, so those rows index the same
// order.
QueryDialogModel::QueryDialogModel(const QString& callingAE, std::vector<DicomPeer> queryPeers,
                                   std::vector<DicomPeer> destinationPeers, Verifier verify)
    : callingAE_(callingAE), callingAELatin1_(callingAE.toLatin1()),
      queryPeers_(std::move(queryPeers)), destinationPeers_(std::move(destinationPeers)),
      verify_(std::move(verify)), profile_(std::make_unique<platform::Profile>("Fendra32")),
      status_(qnrString(kReady)), worker_(std::make_unique<NetworkWorker>()) {
    sortPeers(queryPeers_);
    sortPeers(destinationPeers_);
}

QueryDialogModel::~QueryDialogModel() = default;

// Stored peer rows that no longer fit the lists become -1. setSortType writes the sort type
// straight back and, with no studies yet, only notifies. The ACSE and DIMSE timeouts both get the
// profile value, so a ResponseTimeout of 0 or -5 falls back to the default.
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
    // How long an archive may keep us waiting for an answer before the step counts as failed.
    const int responseTimeout =
        profile_->readInt(kSettingsSection, "ResponseTimeout", kDefaultResponseTimeout);
    engine::settings().timeouts.acseSeconds = engine::settings().timeouts.dimseSeconds =
        responseTimeout > 0 ? responseTimeout : kDefaultResponseTimeout;
}

// Ignored while busy, so the peer cannot change under a running command.
void QueryDialogModel::selectQueryPeer(int row) {
    if (busy_)
        return;
    queryPeerRow_ = rowIfValid(row, queryPeers_.size());
}

void QueryDialogModel::selectDestinationPeer(int row) {
    if (busy_)
        return;
    destinationPeerRow_ = rowIfValid(row, destinationPeers_.size());
}

// Rows outside the list read as unselected.
bool QueryDialogModel::imageSelected(int row) const {
    return rowIfValid(row, imageSelected_.size()) >= 0 && imageSelected_[row];
}

void QueryDialogModel::setImageSelected(int row, bool selected) {
    if (!busy_ && rowIfValid(row, imageSelected_.size()) >= 0)
        imageSelected_[row] = selected;
}

// "Abort" while busy, because a press then goes to requestClose, which only aborts.
QString QueryDialogModel::closeButtonText() const {
    return qnrString(busy_ ? kAbort : kClose);
}

// Busy from the first operation of a command to the end of its last one; commands that run
// inside another (the selection cascade after Update) share its busy time.
class QueryDialogModel::BusyScope {
public:
    // A scope nests: only the outermost one changes the busy state.
    explicit BusyScope(QueryDialogModel& model) : model_(model) { model_.beginBusy(); }
    ~BusyScope() { end(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    // Leaves the busy state before the scope ends (before a message box, for example).
    void end() {
        // The ended_ flag makes end() and the destructor together call endBusy once, keeping
        // busyDepth_ balanced.
        if (!ended_)
            model_.endBusy();
        ended_ = true;
    }

private:
    QueryDialogModel& model_;
    bool ended_ = false;
};

// Without a handler, before the window sets one or after it closes, changes are dropped.
void QueryDialogModel::notify(Change change) {
    if (onChange_)
        onChange_(change);
}

// The message pump after each status change is where presses of Abort are handled, setting
// abortRequested_ in the middle of a command.
void QueryDialogModel::setStatus(const QString& text) {
    status_ = text;
    notify(Change::Status);
    platform::ui().pumpMessages(kPumpRounds);
}

void QueryDialogModel::setStatusString(int id) {
    setStatus(qnrString(id));
}

// Only the outermost begin clears the abort flag and notifies. When openStudy runs inside update,
// the depth becomes 2 and nothing is sent.
void QueryDialogModel::beginBusy() {
    if (busyDepth_++ > 0)
        return;
    abortRequested_ = false;
    busy_ = true;
    notify(Change::Busy);
}

// The abort flag is cleared when the outermost scope ends, so an abort pressed late cannot cancel
// the next command.
void QueryDialogModel::endBusy() {
    if (--busyDepth_ > 0)
        return;
    abortRequested_ = false;
    busy_ = false;
    notify(Change::Busy);
}

// The handled rows are reset too, so that selecting row 0 again is not taken as a row already
// queried.
void QueryDialogModel::clearLists() {
    studies_.clear();
    studyArrival_.clear();
    series_.clear();
    images_.clear();
    imageSelected_.clear();
    studyRow_ = seriesRow_ = handledStudyRow_ = handledSeriesRow_ = -1;
    notify(Change::Studies);
    notify(Change::Series);
    notify(Change::Images);
}

// A patient ID is passed to lower-level queries only in patient-root mode with a study chosen;
// otherwise null. The pointer points into studies_ and holds only while that vector is unchanged.
const char* QueryDialogModel::patientIdForLowerLevels() const {
    if (!patientRoot_ || studyRow_ < 0)
        return nullptr;
    return studies_[studyRow_].patientId;
}

// The date is encoded with the clock at open or apply time, not at each Update.
void QueryDialogModel::encodeStudyDate() {
    setField(studyFilter_.studyDate,
             engine::encodeStudyDatePreset(dateEncoding_, std::time(nullptr)));
}

// One list operation on the worker under the wait cursor. `rows` receives whatever arrived,
// also when the archive failed or the user aborted; a failure shows the list's error line.
template <typename Record, typename Query>
QueryDialogModel::Outcome QueryDialogModel::askList(int failureText, std::vector<Record>& rows,
                                                    Query query) {
    // An abort seen before the run skips the query. The query succeeds when it returns nonzero.
    // The list is kept even on failure, and an abort seen after the run outranks a failure, so
    // cancelling never shows an error line.
    rows.clear();
    if (abortRequested_)
        return Outcome::Aborted;
    Record* list = nullptr;
    bool ok;
    {
        const platform::WaitCursor wait;
        ok = worker_->run([&] { return query(&list) != 0; });
    }
    rows = takeList(list);
    if (abortRequested_)
        return Outcome::Aborted;
    if (ok)
        return Outcome::Done;
    setStatusString(failureText);
    platform::ui().beep();
    return Outcome::Failed;
}

// With no peer chosen, nothing happens. A peer on port 0 stops here with the verification status
// shown and no busy state. Without a verifier, verification counts as failed.
void QueryDialogModel::update() {
    if (busy_ || queryPeerRow_ < 0)
        return;
    const DicomPeer peer = queryPeers_[queryPeerRow_];
    setStatusString(kSendingVerification);
    if (peer.port == 0)
        return;
    // Busy from the verification on: it runs on the worker too, and nothing may start meanwhile.
    BusyScope busy(*this);
    bool verified;
    {
        const platform::WaitCursor wait;
        verified = worker_->run([&] {
            return verify_ &&
                   verify_(callingAELatin1_.constData(), peer.aeTitle, peer.host, peer.port) != 0;
        });
    }
    if (abortRequested_) {
        setStatusString(kReady);
        return;
    }
    // Busy ends before the message box, so the window is re-enabled and Close reads "Close" while
    // the box is up.
    if (!verified) {
        setStatusString(kReady);
        busy.end();
        platform::ui().messageBox(qnrString(kVerificationError),
                                  dialogText("Dicom Query and Retrieve"), platform::Buttons::Ok,
                                  platform::Icon::Warning);
        return;
    }
    setStatusString(kVerificationSuccessful);
    clearLists();
    // The lists are cleared and the engine's root level is set before any list query. A failed
    // study query leaves the lists empty. An aborted one shows what arrived but opens no study.
    kvFendraSetPatientRootLevel(patientRoot_ ? 1 : 0);
    std::vector<StudyRecord> found;
    const Outcome outcome = collectStudies(peer, found);
    if (outcome == Outcome::Failed)
        return;
    showStudies(std::move(found), outcome == Outcome::Done);
}

// In study-root mode, one study query runs with a null patient ID. In patient-root mode, a patient
// list comes first and then one study query per patient. The patient's ID, name, birth date and
// sex are copied into each of its studies. A failure returns Failed, so update shows nothing. An
// abort keeps the studies that arrived up to then, those of the aborted patient included.
QueryDialogModel::Outcome QueryDialogModel::collectStudies(const DicomPeer& peer,
                                                           std::vector<StudyRecord>& found) {
    const char* callingAE = callingAELatin1_.constData();
    if (!patientRoot_) {
        setStatusString(kAskingStudies);
        const Outcome outcome = askList(kStudyListError, found, [&](StudyRecord** list) {
            return kvFendraGetStudyList(callingAE, &peer, nullptr, list, &studyFilter_);
        });
        if (outcome == Outcome::Done)
            setStatusString(kStudiesReceived);
        return outcome;
    }
    setStatusString(kAskingPatients);
    std::vector<PatientRecord> patients;
    Outcome outcome = askList(kPatientListError, patients, [&](PatientRecord** list) {
        return kvFendraGetPatientList(callingAE, &peer, list, &patientFilter_);
    });
    if (outcome != Outcome::Done)
        return outcome;
    setStatusString(kPatientsReceived);
    for (const PatientRecord& patient : patients) {
        setStatusString(kAskingStudies);
        std::vector<StudyRecord> ofPatient;
        outcome = askList(kStudyListError, ofPatient, [&](StudyRecord** list) {
            return kvFendraGetStudyList(callingAE, &peer, patient.patientId, list, &studyFilter_);
        });
        if (outcome == Outcome::Failed)
            return outcome;
        for (StudyRecord& study : ofPatient) {
            std::memcpy(study.patientId, patient.patientId, sizeof study.patientId);
            std::memcpy(study.patientName, patient.patientName, sizeof study.patientName);
            std::memcpy(study.birthDate, patient.birthDate, sizeof study.birthDate);
            std::memcpy(study.sex, patient.sex, sizeof study.sex);
            found.push_back(study);
        }
        if (outcome == Outcome::Aborted)
            return outcome;
        setStatusString(kStudiesReceived);
    }
    return Outcome::Done;
}

// Orders the studies by the sort type; equal keys keep their arrival order.
void QueryDialogModel::sortStudies(std::vector<StudyRecord> byArrival) {
    std::vector<int> order(byArrival.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareStudies(byArrival[a], byArrival[b], sortType_) < 0;
    });
    studies_.clear();
    studies_.reserve(order.size());
    for (const int arrival : order)
        studies_.push_back(byArrival[arrival]);
    studyArrival_ = std::move(order);
}

// The patient fields are tidied before the sort, so the comparison sees names with spaces. Row 0
// is made current before the notify. openStudy(0) then queries, because clearLists reset the
// handled row. It runs inside update's busy scope, and with no studies it does nothing.
void QueryDialogModel::showStudies(std::vector<StudyRecord> found, bool openFirst) {
    for (StudyRecord& study : found)
        tidyPatientFields(study);
    sortStudies(std::move(found));
    if (openFirst && !studies_.empty())
        studyRow_ = 0;
    notify(Change::Studies);
    setStatusString(kReady);
    if (openFirst)
        openStudy(0);
}

// Selections made by the user are ignored while a command runs.
void QueryDialogModel::selectStudy(int row) {
    if (!busy_)
        openStudy(row);
}

// handledStudyRow_ keeps a row that is reported again from being queried again. The series and
// images of the previous study are cleared before asking. A failure leaves them empty. An abort
// shows the series received so far and opens none.
void QueryDialogModel::openStudy(int row) {
    row = rowIfValid(row, studies_.size());
    if (row < 0 || row == handledStudyRow_ || queryPeerRow_ < 0)
        return;
    const BusyScope busy(*this);
    studyRow_ = handledStudyRow_ = row;
    series_.clear();
    images_.clear();
    imageSelected_.clear();
    seriesRow_ = handledSeriesRow_ = -1;
    notify(Change::Series);
    notify(Change::Images);

    const DicomPeer peer = queryPeers_[queryPeerRow_];
    setStatusString(kAskingSeries);
    SeriesRecord filter{};
    const StudyRecord study = studies_[row];
    std::vector<SeriesRecord> found;
    const Outcome outcome = askList(kSeriesListError, found, [&](SeriesRecord** list) {
        return kvFendraGetSeriesList(callingAELatin1_.constData(), &peer, patientIdForLowerLevels(),
                                     study.studyInstanceUid, list, &filter);
    });
    if (outcome == Outcome::Failed)
        return;
    if (outcome == Outcome::Done)
        setStatusString(kSeriesReceived);
    // Series have no sort key: they keep the archive's order.
    series_ = std::move(found);
    notify(Change::Series);
    if (outcome == Outcome::Aborted) {
        setStatusString(kReady);
        return;
    }
    openSeries(0);
}

void QueryDialogModel::selectSeries(int row) {
    if (!busy_)
        openSeries(row);
}

// As openStudy, one level lower. Each image is inserted at the row insertionRow gives under
// compareImages, so the list stays sorted as images arrive. All selection flags start false, and
// an aborted list is still shown.
void QueryDialogModel::openSeries(int row) {
    row = rowIfValid(row, series_.size());
    if (row < 0 || row == handledSeriesRow_ || studyRow_ < 0 || queryPeerRow_ < 0)
        return;
    const BusyScope busy(*this);
    seriesRow_ = handledSeriesRow_ = row;
    notify(Change::Series);
    images_.clear();
    imageSelected_.clear();
    notify(Change::Images);

    const DicomPeer peer = queryPeers_[queryPeerRow_];
    setStatusString(kAskingImages);
    const StudyRecord study = studies_[studyRow_];
    const SeriesRecord series = series_[row];
    std::vector<ImageRecord> found;
    const Outcome outcome = askList(kImageListError, found, [&](ImageRecord** list) {
        return kvFendraGetImageList(callingAELatin1_.constData(), &peer, patientIdForLowerLevels(),
                                    study.studyInstanceUid, series.seriesInstanceUid, list);
    });
    if (outcome == Outcome::Failed)
        return;
    setStatusString(kReady);
    for (const ImageRecord& image : found)
        images_.insert(images_.begin() +
                           static_cast<std::ptrdiff_t>(insertionRow(images_, image, compareImages)),
                       image);
    imageSelected_.assign(images_.size(), false);
    notify(Change::Images);
}

// A retrieve needs a chosen study and series, a query peer and a destination, and neither of the
// two peers may have port 0.
bool QueryDialogModel::retrievable() const {
    return studyRow_ >= 0 && seriesRow_ >= 0 && queryPeerRow_ >= 0 &&
           queryPeers_[queryPeerRow_].port != 0 && destinationPeerRow_ >= 0 &&
           destinationPeers_[destinationPeerRow_].port != 0;
}

void QueryDialogModel::retrieveImages() {
    if (!busy_)
        moveImages();
}

// Busy starts before the check, so a press while not retrievable still leaves and re-enters the
// busy state. lastMove starts at 1, so an empty selection reports no error. With three images
// where the second move fails, the status reads "Retrieving image 2/3...", then the error shows
// with a beep, and image 3 is never asked for.
void QueryDialogModel::moveImages() {
    const BusyScope busy(*this);
    if (!retrievable())
        return;
    const DicomPeer peer = queryPeers_[queryPeerRow_];
    const DicomPeer destination = destinationPeers_[destinationPeerRow_];
    const StudyRecord study = studies_[studyRow_];
    const SeriesRecord series = series_[seriesRow_];
    const char* patientId = patientIdForLowerLevels() ? study.patientId : nullptr;
    std::vector<ImageRecord> chosen;
    for (std::size_t row = 0; row < images_.size(); ++row)
        if (imageSelected_[row])
            chosen.push_back(images_[row]);

    const platform::WaitCursor wait;
    int lastMove = 1;
    int counter = 0;
    const int total = static_cast<int>(chosen.size());
    for (const ImageRecord& image : chosen) {
        ++counter;
        setStatus(retrievingText(counter, total));
        // "Abort" pressed while the status was shown: this image is not asked for any more.
        if (abortRequested_)
            break;
        lastMove = worker_->run([&] {
            return kvFendraMove(callingAELatin1_.constData(), &peer, destination.aeTitle, patientId,
                                study.studyInstanceUid, series.seriesInstanceUid,
                                image.sopInstanceUid);
        });
        if (lastMove == 0 || abortRequested_)
            break;
        setStatusString(kReady);
    }
    // The abort flag is read before the final pump, so an abort pressed during that pump cannot
    // hide a real failure.
    const bool aborted = abortRequested_;
    setStatusString(kReady);
    // A move cut short by the user is no retrieve error.
    if (lastMove == 0 && !aborted) {
        setStatusString(kRetrieveError);
        platform::ui().beep();
    }
}

// Selects every listed image, shows the change, then moves them. Only images already listed for
// the current series are moved.
void QueryDialogModel::retrieveSeries() {
    if (busy_)
        return;
    imageSelected_.assign(images_.size(), true);
    notify(Change::Images);
    moveImages();
}

// While busy, this sets the abort flag, cancels the worker's step and refuses to close. Otherwise
// it saves the peer rows, sort type and root mode; the filters were saved in applyParameters.
bool QueryDialogModel::requestClose() {
    if (busy_) {
        abortRequested_ = true;
        worker_->cancel();
        return false;
    }
    profile_->writeInt(kPeersSection, "LastPeerIndex", queryPeerRow_);
    profile_->writeInt(kPeersSection, "LastDstPeerIndex", destinationPeerRow_);
    profile_->writeInt(kSettingsSection, "QnRSortType", sortType_);
    profile_->writeInt(kSettingsSection, "PatientRoot", patientRoot_ ? 1 : 0);
    return true;
}

// Any value other than 0 becomes 1, so 7 gives 1. The arrival order is rebuilt and sorted again,
// and the selected study keeps its selection at its new row. The handled row moves with it, so the
// study is not queried again.
void QueryDialogModel::setSortType(int sortType) {
    if (busy_)
        return;
    sortType_ = sortType == 0 ? 0 : 1;
    profile_->writeInt(kSettingsSection, "QnRSortType", sortType_);
    if (studies_.empty()) {
        notify(Change::Studies);
        return;
    }
    const int selectedArrival = studyRow_ >= 0 ? studyArrival_[studyRow_] : -1;
    std::vector<StudyRecord> byArrival(studies_.size());
    for (std::size_t row = 0; row < studies_.size(); ++row)
        byArrival[studyArrival_[row]] = studies_[row];
    sortStudies(std::move(byArrival));
    if (selectedArrival >= 0) {
        const auto at = std::find(studyArrival_.begin(), studyArrival_.end(), selectedArrival);
        studyRow_ = handledStudyRow_ = static_cast<int>(at - studyArrival_.begin());
    }
    notify(Change::Studies);
}

// Copies the filters into the form the parameters dialog edits.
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

// Ignored while busy. Every filter is written to the profile, changed or not. A change of root
// mode clears the lists and runs Update at once; other filter changes take effect at the next
// Update.
void QueryDialogModel::applyParameters(const FilterParameters& values) {
    if (busy_)
        return;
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
