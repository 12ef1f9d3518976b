// The logic of dialog 149 "Dicom Query and Retrieve" without windows: peers, the study, series
// and image lists with their sort rules, Update, the selection cascade, the retrieve loop with
// its abort, the busy state, the status line and the values kept in the library's settings.
// Its network work runs on a worker thread while the caller's event loop turns; the dialog is
// busy meanwhile, so that no other command can start.
#pragma once

#include "queryretrieve/dialogs/parametersmodel.h"
#include "queryretrieve/fendra32.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Profile;
}

namespace fendra::dialogs {

class NetworkWorker;

// A verification of the form of kvDcmEcho: non-zero when the peer answered.
using Verifier =
    std::function<int(const char* callingAE, const char* calledAE, const char* host, int port)>;

class QueryDialogModel {
public:
    // What to show again: the status line, the busy state, one of the lists, the peers.
    enum class Change { Status, Busy, Studies, Series, Images, Peers };
    // Told after every change so that a window can show it.
    using ChangeHandler = std::function<void(Change)>;

    QueryDialogModel(const QString& callingAE, std::vector<DicomPeer> queryPeers,
                     std::vector<DicomPeer> destinationPeers, Verifier verify);
    ~QueryDialogModel();
    QueryDialogModel(const QueryDialogModel&) = delete;
    QueryDialogModel& operator=(const QueryDialogModel&) = delete;

    void setChangeHandler(ChangeHandler handler) { onChange_ = std::move(handler); }
    // Reads the remembered values and selects the remembered peers; queries nothing.
    void open();

    // Peers in display order (sorted by name); -1 when no row is selected.
    const std::vector<DicomPeer>& queryPeers() const { return queryPeers_; }
    const std::vector<DicomPeer>& destinationPeers() const { return destinationPeers_; }
    int queryPeerRow() const { return queryPeerRow_; }
    int destinationPeerRow() const { return destinationPeerRow_; }
    void selectQueryPeer(int row);
    void selectDestinationPeer(int row);

    // Rows in display order, each with its own copy of the record (next is null).
    const std::vector<StudyRecord>& studies() const { return studies_; }
    const std::vector<SeriesRecord>& series() const { return series_; }
    const std::vector<ImageRecord>& images() const { return images_; }
    int studyRow() const { return studyRow_; }
    int seriesRow() const { return seriesRow_; }
    bool imageSelected(int row) const;
    void setImageSelected(int row, bool selected);

    const QString& status() const { return status_; }
    bool busy() const { return busy_; }
    // "Abort" while busy, "Close" otherwise.
    QString closeButtonText() const;
    int sortType() const { return sortType_; }
    bool patientRoot() const { return patientRoot_; }
    const StudyRecord& studyFilter() const { return studyFilter_; }
    const PatientRecord& patientFilter() const { return patientFilter_; }

    // Commands other than the close button do nothing while busy.
    // "&Update": verification, then a new study list.
    void update();
    // A new row in the study or series list; the row already handled is not queried again.
    void selectStudy(int row);
    void selectSeries(int row);
    // "&Retrieve\nImages": one move per selected image, top to bottom.
    void retrieveImages();
    // "Retrieve\n  &Series": every image of the series, one move each.
    void retrieveSeries();
    // The close button: while busy it asks the running operation to stop (the archive is sent
    // C-CANCEL) and keeps the dialog open (false); otherwise it stores the remembered values
    // and lets the dialog close (true).
    bool requestClose();
    // "Name" (0) or "Date" (1); stored at once, the study list keeps its selected study.
    void setSortType(int sortType);

    // "&Parameters": the values dialog 129 opens with, and what its OK gives back.
    FilterParameters parameters() const;
    void applyParameters(const FilterParameters& values);

private:
    enum class Outcome { Done, Failed, Aborted };
    class BusyScope;

    void notify(Change change);
    void setStatus(const QString& text);
    void setStatusString(int id);
    void beginBusy();
    void endBusy();
    void clearLists();
    template <typename Record, typename Query>
    Outcome askList(int failureText, std::vector<Record>& rows, Query query);
    Outcome collectStudies(const DicomPeer& peer, std::vector<StudyRecord>& found);
    void showStudies(std::vector<StudyRecord> found, bool openFirst);
    void sortStudies(std::vector<StudyRecord> byArrival);
    void openStudy(int row);
    void openSeries(int row);
    void moveImages();
    const char* patientIdForLowerLevels() const;
    void encodeStudyDate();
    bool retrievable() const;

    QString callingAE_;
    QByteArray callingAELatin1_;
    std::vector<DicomPeer> queryPeers_;
    std::vector<DicomPeer> destinationPeers_;
    Verifier verify_;
    ChangeHandler onChange_;
    std::unique_ptr<platform::Profile> profile_;

    int queryPeerRow_ = -1;
    int destinationPeerRow_ = -1;
    PatientRecord patientFilter_{};
    StudyRecord studyFilter_{};
    bool patientRoot_ = false;
    int dateEncoding_ = 0;
    int sortType_ = 1;

    std::vector<StudyRecord> studies_;
    std::vector<int> studyArrival_; // arrival order of each study row, for re-sorting
    std::vector<SeriesRecord> series_;
    std::vector<ImageRecord> images_;
    std::vector<bool> imageSelected_;
    int studyRow_ = -1;
    int seriesRow_ = -1;
    int handledStudyRow_ = -1;
    int handledSeriesRow_ = -1;

    QString status_;
    bool busy_ = false;
    int busyDepth_ = 0;
    bool abortRequested_ = false;
    std::unique_ptr<NetworkWorker> worker_;
};

} // namespace fendra::dialogs
