#!/usr/bin/python3
"""Reads sample study files with pydicom, an outside reader, for the sample study tests.

attributes ROOT FILE_ID...    one line per file: the file ID, then tab-separated key=value fields
pixels FILE_A FILE_B [FRAMES] compares the decoded pixel arrays (their first FRAMES frames):
                              "max=<n> mean=<x>"
hounsfield FILE ROW,COL...    per pixel "<stored>:<rescaled>" (the modality LUT applied)
"""
import os
import sys

import numpy
import pydicom
from pydicom.pixel_data_handlers.util import apply_modality_lut

OUR_ROOT = "1.2.999.5.71.3."


def describe(ds):
    uids = [ds.StudyInstanceUID, ds.SeriesInstanceUID, ds.SOPInstanceUID]
    if "FrameOfReferenceUID" in ds:
        uids.append(ds.FrameOfReferenceUID)
    fields = {
        "sop": ds.SOPClassUID,
        "ts": ds.file_meta.TransferSyntaxUID,
        "photometric": ds.PhotometricInterpretation,
        "frames": int(ds.get("NumberOfFrames", 1)),
        "size": f"{ds.Rows}x{ds.Columns}",
        "bits": f"{ds.BitsAllocated}/{ds.BitsStored}/{ds.HighBit}",
        "signed": ds.PixelRepresentation,
        "planar": ds.get("PlanarConfiguration", "-"),
        "patient": str(ds.PatientName),
        "uids": "ours" if all(str(u).startswith(OUR_ROOT) for u in uids) else "foreign",
        "position": "\\".join(f"{float(v):g}" for v in ds.get("ImagePositionPatient", [])),
        "window": "yes" if "WindowCenter" in ds and "WindowWidth" in ds else "no",
    }
    if "NumberOfFrames" in ds:
        fields["frametime"] = ds.get("FrameTime", "-")
        fields["increment"] = str(ds.get("FrameIncrementPointer", "-"))
    if ds.PhotometricInterpretation == "PALETTE COLOR":
        fields["palette"] = "\\".join(str(v) for v in ds.RedPaletteColorLookupTableDescriptor) + \
            f"/{len(ds.RedPaletteColorLookupTableData) // 2}"
    try:
        fields["decoded"] = "x".join(str(n) for n in ds.pixel_array.shape)
    except Exception:  # no decoder for this transfer syntax without optional plugins
        fields["decoded"] = "no"
    return fields


def attributes(root, file_ids):
    failed = False
    for file_id in file_ids:
        try:
            fields = describe(pydicom.dcmread(os.path.join(root, file_id)))
            print(file_id + "\t" + "\t".join(f"{k}={v}" for k, v in fields.items()))
        except Exception as error:
            print(f"{file_id}\terror={error}")
            failed = True
    return 1 if failed else 0


def pixels(file_a, file_b, frames=None):
    a = pydicom.dcmread(file_a).pixel_array.astype(numpy.int64)
    b = pydicom.dcmread(file_b).pixel_array.astype(numpy.int64)
    if frames is not None:
        a, b = a[:frames], b[:frames]
    if a.shape != b.shape:
        print(f"shapes {a.shape} and {b.shape}")
        return 1
    difference = numpy.abs(a - b)
    print(f"max={difference.max()} mean={difference.mean():.4f}")
    return 0


def hounsfield(path, points):
    ds = pydicom.dcmread(path)
    stored = ds.pixel_array
    rescaled = apply_modality_lut(stored, ds)
    out = []
    for point in points:
        row, column = (int(n) for n in point.split(","))
        out.append(f"{stored[row, column]}:{rescaled[row, column]:g}")
    print(" ".join(out))
    return 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "attributes":
        return attributes(argv[2], argv[3:])
    if len(argv) in (4, 5) and argv[1] == "pixels":
        return pixels(argv[2], argv[3], int(argv[4]) if len(argv) == 5 else None)
    if len(argv) >= 4 and argv[1] == "hounsfield":
        return hounsfield(argv[2], argv[3:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
