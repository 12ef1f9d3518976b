#!/usr/bin/python3
"""Writes a series of small, conformant CT images (Explicit VR Little Endian) for the tests;
with BITS 8 secondary capture images instead, which JPEG Baseline can carry.

usage: make_ct_images.py OUTDIR COUNT [ROWS] [UID_ROOT] [BITS]
"""
import os
import sys

from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

out_dir, count = sys.argv[1], int(sys.argv[2])
rows = int(sys.argv[3]) if len(sys.argv) > 3 else 64
root = sys.argv[4] if len(sys.argv) > 4 else "1.2.999.5.71.3.9.6.1"
bits = int(sys.argv[5]) if len(sys.argv) > 5 else 12
os.makedirs(out_dir, exist_ok=True)
study = root + ".1"
series = root + ".2"
frame_of_reference = root + ".3"

for n in range(1, count + 1):
    ds = Dataset()
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.7" if bits == 8 else "1.2.840.10008.5.1.4.1.1.2"
    ds.SOPInstanceUID = f"{root}.4.{n}"
    ds.StudyDate = "20240102"
    ds.StudyTime = "101500"
    ds.ContentDate = "20240102"
    ds.ContentTime = "101500"
    ds.AccessionNumber = "A1"
    ds.Modality = "CT"
    ds.Manufacturer = "Korva Test"
    ds.ReferringPhysicianName = "Ref^Doc"
    ds.PatientName = "Test^Patient"
    ds.PatientID = "NIMBRE1"
    ds.PatientBirthDate = "19700101"
    ds.PatientSex = "O"
    ds.KVP = "120"
    ds.SliceThickness = "1"
    ds.PatientPosition = "HFS"
    ds.Laterality = ""
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = series
    ds.StudyID = "1"
    ds.SeriesNumber = "1"
    ds.AcquisitionNumber = "1"
    ds.InstanceNumber = str(n)
    ds.ImagePositionPatient = ["0", "0", str(n)]
    ds.ImageOrientationPatient = ["1", "0", "0", "0", "1", "0"]
    ds.FrameOfReferenceUID = frame_of_reference
    ds.PositionReferenceIndicator = ""
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = rows
    ds.Columns = rows
    ds.PixelSpacing = ["0.5", "0.5"]
    ds.BitsAllocated = 8 if bits == 8 else 16
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = 0
    ds.RescaleIntercept = "-1024"
    ds.RescaleSlope = "1"
    pixels = bytearray()
    for y in range(rows):
        for x in range(rows):
            v = (x * 37 + y * 11 + n * 5) % (1 << bits)
            pixels += bytes((v,)) if bits == 8 else bytes((v & 0xFF, v >> 8))
    ds.PixelData = bytes(pixels)
    if bits == 8:
        ds.Modality = "OT"
        ds.ConversionType = "WSD"
        ds.ImageType = ["DERIVED", "SECONDARY"]
        for name in ("KVP", "SliceThickness", "RescaleIntercept", "RescaleSlope",
                     "AcquisitionNumber", "ImagePositionPatient", "ImageOrientationPatient",
                     "PixelSpacing", "FrameOfReferenceUID", "PositionReferenceIndicator",
                     "PatientPosition"):
            delattr(ds, name)
        ds.PatientOrientation = ""
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = ds.SOPClassUID
    meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(os.path.join(out_dir, f"ct{n:05d}.dcm"), write_like_original=False)
