"""Reads a DICOM file with pydicom: prints its key attributes, one "name=value" per line, and
writes its pixels (all frames, rows top first, samples interleaved) as bytes to a second file."""
import sys

import pydicom

dataset = pydicom.dcmread(sys.argv[1])
for name in ("SOPClassUID", "SOPInstanceUID", "PhotometricInterpretation", "NumberOfFrames",
             "Rows", "Columns", "PatientName", "PatientBirthDate", "SpecificCharacterSet",
             "SeriesInstanceUID", "StudyInstanceUID", "Modality", "SeriesNumber",
             "InstanceNumber"):
    print(f"{name}={dataset.get(name, '')}")
print(f"TransferSyntaxUID={dataset.file_meta.TransferSyntaxUID}")
print(f"ImplementationClassUID={dataset.file_meta.ImplementationClassUID}")
if len(sys.argv) > 2:
    with open(sys.argv[2], "wb") as out:
        out.write(dataset.pixel_array.astype("uint8").tobytes())
