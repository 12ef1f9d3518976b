#include "queryretrieve/engine/queryengine.h"

#include "queryretrieve/engine/enginelog.h"
#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/engine/operation.h"
#include "queryretrieve/engine/querykeys.h"
#include "queryretrieve/engine/recordlist.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

namespace fendra::engine {

namespace {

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

const char* orNone(const char* patientId) {
    return patientId ? patientId : "(none)";
}

// Runs one query and hands back whatever was appended, also on failure.
template <typename Record, typename Fill>
int runQuery(const char* callingAE, const DicomPeer& peer, DcmDataset& identifier,
             Record** outList, Fill fillAndTrace) {
    RecordListBuilder<Record> list;
    OperationRequest request = requestFor(OperationKind::Query, callingAE, peer, identifier);
    request.onResponse = [&](DcmDataset& response) { fillAndTrace(list.append(), response); };
    const bool ok = runOperation(request);
    *outList = list.head();
    return ok ? 1 : 0;
}

} // namespace

int getPatientList(const char* callingAE, const DicomPeer* peer, PatientRecord** outList,
                   const PatientRecord* filter) {
    if (!outList)
        return 0;
    *outList = nullptr;
    if (!peer)
        return 0;
    debugTrace("#QNR# QUERY patient list ");
    const auto identifier = patientQuery(filter);
    const int result = runQuery(callingAE, *peer, *identifier, outList,
                                [](PatientRecord& record, DcmDataset& response) {
                                    fillPatient(record, response);
                                    debugTrace("#QNR# Found patient : %s", record.patientName);
                                    debugTrace("      PatientsID=%s", record.patientId);
                                });
    debugTrace("#QNR# END_OF_QUERY patient list");
    return result;
}

int getStudyList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                 StudyRecord** outList, const StudyRecord* filter) {
    if (!outList)
        return 0;
    *outList = nullptr;
    if (!peer)
        return 0;
    debugTrace("#QNR# QUERY study list for ");
    debugTrace("      patID=%s", orNone(patientId));
    const auto identifier = studyQuery(patientId, filter);
    const bool patientRoot = settings().patientRoot;
    const int result = runQuery(callingAE, *peer, *identifier, outList,
                                [patientRoot](StudyRecord& record, DcmDataset& response) {
                                    fillStudy(record, response, patientRoot);
                                    debugTrace("#QNR# Found Study : %s", record.studyInstanceUid);
                                    debugTrace("      DATE=%s", record.studyDate);
                                });
    debugTrace("#QNR# END_OF_QUERY study list");
    return result;
}

int getSeriesList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                  const char* studyInstanceUid, SeriesRecord** outList,
                  const SeriesRecord* filter) {
    if (!outList)
        return 0;
    *outList = nullptr;
    if (!peer)
        return 0;
    debugTrace("#QNR# QUERY series list for ");
    debugTrace("      patID=%s", orNone(patientId));
    debugTrace("      studyUID=%s", studyInstanceUid ? studyInstanceUid : "");
    const auto identifier = seriesQuery(patientId, studyInstanceUid, filter);
    const int result = runQuery(callingAE, *peer, *identifier, outList,
                                [](SeriesRecord& record, DcmDataset& response) {
                                    fillSeries(record, response);
                                    debugTrace("#QNR# Found Series : %s", record.seriesInstanceUid);
                                    debugTrace("      NUMBER=%s", record.seriesNumber);
                                    debugTrace("      MODALITY=%s", record.modality);
                                });
    debugTrace("#QNR# END_OF_QUERY series list");
    return result;
}

int getImageList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                 const char* studyInstanceUid, const char* seriesInstanceUid,
                 ImageRecord** outList) {
    if (!outList)
        return 0;
    *outList = nullptr;
    if (!peer)
        return 0;
    debugTrace("#QNR# QUERY image list for ");
    debugTrace("      patID=%s", orNone(patientId));
    debugTrace("      studyUID=%s", studyInstanceUid ? studyInstanceUid : "");
    debugTrace("      seriesUID=%s", seriesInstanceUid ? seriesInstanceUid : "");
    const auto identifier = imageQuery(patientId, studyInstanceUid, seriesInstanceUid);
    const int result = runQuery(callingAE, *peer, *identifier, outList,
                                [](ImageRecord& record, DcmDataset& response) {
                                    fillImage(record, response);
                                    debugTrace("#QNR# Found image : %s NUMBER=%s",
                                               record.sopInstanceUid, record.imageNumber);
                                });
    debugTrace("#QNR# END_OF_QUERY image list");
    return result;
}

int move(const char* callingAE, const DicomPeer* peer, const char* destinationAE,
         const char* patientId, const char* studyInstanceUid, const char* seriesInstanceUid,
         const char* sopInstanceUid) {
    if (!peer || !destinationAE)
        return 0;
    const auto identifier =
        moveIdentifier(patientId, studyInstanceUid, seriesInstanceUid, sopInstanceUid);
    OperationRequest request = requestFor(OperationKind::Move, callingAE, *peer, *identifier);
    request.moveDestination = destinationAE;
    return runOperation(request) ? 1 : 0;
}

} // namespace fendra::engine
