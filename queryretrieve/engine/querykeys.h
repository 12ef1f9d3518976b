// The C-FIND and C-MOVE identifiers of each level, built from filter records, and the filling
// of result records from response identifiers.
#pragma once

#include "queryretrieve/fendra32.h"

#include <memory>

class DcmDataset;

namespace fendra::engine {

// Null texts mean "not given"; null filters match everything.
std::unique_ptr<DcmDataset> patientQuery(const PatientRecord* filter);
std::unique_ptr<DcmDataset> studyQuery(const char* patientId, const StudyRecord* filter);
std::unique_ptr<DcmDataset> seriesQuery(const char* patientId, const char* studyInstanceUid,
                                        const SeriesRecord* filter);
std::unique_ptr<DcmDataset> imageQuery(const char* patientId, const char* studyInstanceUid,
                                       const char* seriesInstanceUid);
std::unique_ptr<DcmDataset> moveIdentifier(const char* patientId, const char* studyInstanceUid,
                                           const char* seriesInstanceUid,
                                           const char* sopInstanceUid);

void fillPatient(PatientRecord& record, DcmDataset& response);
// The patient fields only in Study Root: in Patient Root the caller has the patient already.
void fillStudy(StudyRecord& record, DcmDataset& response, bool patientRoot);
void fillSeries(SeriesRecord& record, DcmDataset& response);
void fillImage(ImageRecord& record, DcmDataset& response);

} // namespace fendra::engine
