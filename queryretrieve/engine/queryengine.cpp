/*
 * Runs the library's C-FIND list queries and its C-MOVE. Each entry point builds an identifier
 * dataset from the caller's values, puts it together with the peer's address and AE titles into an
 * OperationRequest, and passes that to runOperation. For the lists, each response identifier
 * becomes a newly appended record, filled by a per-level function that also writes debug lines, so
 * the records keep the archive's response order. The request holds only the identifier's address,
 * so the identifier must stay alive until runOperation returns.
 */
#include "queryretrieve/engine/queryengine.h"

#include "queryretrieve/engine/enginelog.h"
#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/engine/operation.h"
#include "queryretrieve/engine/querykeys.h"
#include "queryretrieve/engine/recordlist.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace fendra::engine {

namespace {

// Copies the peer's fixed-width fields as texts that never run past their widths, and turns a null
// callingAE into an empty title. Only the address of identifier is stored, so the caller keeps the
// dataset alive for the whole operation.
OperationRequest requestFor(OperationKind kind, const char* callingAE, const DicomPeer& peer,
                            DcmDataset& identifier) {
    OperationRequest request;
    request.kind = kind;
    request.callingAE = callingAE ? callingAE : "";
    request.calledAE = fieldText(peer.aeTitle);
    request.host = fieldText(peer.host);
    request.port = peer.port;
    request.identifier = &identifier;
    return request;
}

// Builds one trace line, printing the absent text for a null value. For example, line("patID",
// nullptr, "(none)") gives "patID=(none)" and line("studyUID", nullptr, "") gives "studyUID=".
std::string line(const char* label, const char* value, const char* absent) {
    return std::string(label) + "=" + (value ? value : absent);
}

// One list operation: its debug start lines, one query whose matches become records appended
// in response order (kept also on failure), its debug end line.
template <typename Record, typename MakeIdentifier, typename Fill>
int listQuery(const char* callingAE, const DicomPeer* peer, Record** outList, const char* name,
              std::initializer_list<std::string> forLines, MakeIdentifier makeIdentifier,
              Fill fillAndTrace) {
    // A null outList or peer returns 0 without any exchange. *outList is set to null before the
    // peer check, so a caller that passes a null peer still gets an empty list.
    if (!outList)
        return 0;
    *outList = nullptr;
    if (!peer)
        return 0;
    // "for " is printed only when there are qualifier lines, so the patient list trace ends right
    // after its name.
    debugTrace("#QNR# QUERY %s list %s", name, forLines.size() == 0 ? "" : "for ");
    for (const std::string& forLine : forLines)
        debugTrace("      %s", forLine.c_str());
    const std::unique_ptr<DcmDataset> identifier = makeIdentifier();
    RecordListBuilder<Record> list;
    OperationRequest request = requestFor(OperationKind::Query, callingAE, *peer, *identifier);
    // The callback captures list and fillAndTrace by reference, so it is valid only while
    // runOperation runs. Each response gets a new zero-filled record at the tail.
    request.onResponse = [&](DcmDataset& response) { fillAndTrace(list.append(), response); };
    const bool ok = runOperation(request);
    *outList = list.head();
    debugTrace("#QNR# END_OF_QUERY %s list", name);
    return ok ? 1 : 0;
}

} // namespace

int getPatientList(const char* callingAE, const DicomPeer* peer, PatientRecord** outList,
                   const PatientRecord* filter) {
    return listQuery(
        callingAE, peer, outList, "patient", {}, [&] { return patientQuery(filter); },
        [](PatientRecord& record, DcmDataset& response) {
            fillPatient(record, response);
            debugTrace("#QNR# Found patient : %s", record.patientName);
            debugTrace("      PatientsID=%s", record.patientId);
        });
}

int getStudyList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                 StudyRecord** outList, const StudyRecord* filter) {
    // Read once per call and captured by value. In Patient Root the patient fields of each
    // StudyRecord stay zero-filled.
    const bool patientRoot = settings().patientRoot;
    return listQuery(
        callingAE, peer, outList, "study", {line("patID", patientId, "(none)")},
        [&] { return studyQuery(patientId, filter); },
        [patientRoot](StudyRecord& record, DcmDataset& response) {
            fillStudy(record, response, patientRoot);
            debugTrace("#QNR# Found Study : %s", record.studyInstanceUid);
            debugTrace("      DATE=%s", record.studyDate);
        });
}

int getSeriesList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                  const char* studyInstanceUid, SeriesRecord** outList,
                  const SeriesRecord* filter) {
    return listQuery(
        callingAE, peer, outList, "series",
        {line("patID", patientId, "(none)"), line("studyUID", studyInstanceUid, "")},
        [&] { return seriesQuery(patientId, studyInstanceUid, filter); },
        [](SeriesRecord& record, DcmDataset& response) {
            fillSeries(record, response);
            debugTrace("#QNR# Found Series : %s", record.seriesInstanceUid);
            debugTrace("      NUMBER=%s", record.seriesNumber);
            debugTrace("      MODALITY=%s", record.modality);
        });
}

int getImageList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                 const char* studyInstanceUid, const char* seriesInstanceUid,
                 ImageRecord** outList) {
    return listQuery(
        callingAE, peer, outList, "image",
        {line("patID", patientId, "(none)"), line("studyUID", studyInstanceUid, ""),
         line("seriesUID", seriesInstanceUid, "")},
        [&] { return imageQuery(patientId, studyInstanceUid, seriesInstanceUid); },
        [](ImageRecord& record, DcmDataset& response) {
            fillImage(record, response);
            debugTrace("#QNR# Found image : %s NUMBER=%s", record.sopInstanceUid,
                       record.imageNumber);
        });
}

int move(const char* callingAE, const DicomPeer* peer, const char* destinationAE,
         const char* patientId, const char* studyInstanceUid, const char* seriesInstanceUid,
         const char* sopInstanceUid) {
    // Without a peer or a destination, nothing is sent and 0 is returned. A null sopInstanceUid
    // moves the whole series.
    if (!peer || !destinationAE)
        return 0;
    const auto identifier =
        moveIdentifier(patientId, studyInstanceUid, seriesInstanceUid, sopInstanceUid);
    OperationRequest request = requestFor(OperationKind::Move, callingAE, *peer, *identifier);
    request.moveDestination = destinationAE;
    return runOperation(request) ? 1 : 0;
}

} // namespace fendra::engine
