// The invented patients and studies of the sample set and what each series holds.
#pragma once

#include "dataset_modules.h"

namespace korva::samplestudy {

// The CT and MR studies share kPhantomPatient, so both appear under one patient.
inline const Patient kPhantomPatient{"KORVA^PHANTOM", "KORVA0001", "19800101", "O"};
inline const Patient kEchoPatient{"KORVA^ECHO", "KORVA0002", "20160607", "F"};
inline const Patient kCapturePatient{"KORVA^CAPTURE", "KORVA0003", "19900412", "M"};

// The fields follow Study's order: number, ID, date, time, description, accession number, patient.
// The numbers 1 to 4 must stay distinct, because they select each study's UIDs.
inline const Study kCtStudy{1,          "CT1",          "20240315", "091500", "Head phantom CT",
                            "KV000001", kPhantomPatient};
inline const Study kMrStudy{2,          "MR1",          "20240316", "143000", "Head phantom MR",
                            "KV000002", kPhantomPatient};
inline const Study kUsStudy{3,          "US1",       "20240320", "101000", "Echo phantom",
                            "KV000003", kEchoPatient};
inline const Study kScStudy{4,          "SC1",          "20240321", "160500", "Test patterns",
                            "KV000004", kCapturePatient};

// writeSampleStudy's loops use these counts, and makeMrSlice also uses kMrSlices to centre the
// slice positions on y = 0.
inline constexpr int kCtSlices = 24;
inline constexpr int kMrSlices = 6;
inline constexpr int kUsCineFrames = 30;
inline constexpr int kUsPlanarFrames = 8;

} // namespace korva::samplestudy
