#!/usr/bin/env python3
"""Writes the X-macro list of ElementIdType attributes (ascending tag order) to stdout.

The list is generated once from DCMTK's data dictionary and committed; identifiers that other
deliverables store or exchange are pinned, and the gaps between them are padded with real
dictionary attributes, preferring those the suite uses, then current ones, then retired ones.
Usage: generate_element_table.py /usr/share/libdcmtk17/dicom.dic USAGE_TEXT
USAGE_TEXT is any text naming attributes the suite uses (as "Patient's Birth Date").
"""
import re
import sys

PINNED = {  # tag -> identifier
    (0x0008, 0x0018): 80, (0x0008, 0x0060): 100, (0x0010, 0x0010): 158,
    (0x0010, 0x0020): 159, (0x0010, 0x0030): 161, (0x0010, 0x0040): 163,
    (0x0020, 0x000D): 373, (0x0020, 0x000E): 374,
}
# Read by the suite (besides the pinned ones).
REQUIRED = """0002,0001 0002,0002 0002,0003 0002,0010 0002,0012 0002,0013 0004,1220 0004,1430
0004,1500 0004,1510 0004,1511 0004,1512 0008,0008 0008,0016 0008,0020 0008,0021 0008,0030
0008,0031 0008,0050 0008,0052 0008,0064 0008,0070 0008,0080 0008,0090 0008,1030 0008,103E
0008,1060 0018,0015 0018,0050 0018,0088 0018,1063 0018,5100 0020,0010 0020,0011 0020,0013
0020,0020 0020,0032 0020,0037 0020,1041 0028,0002 0028,0004 0028,0006 0028,0008 0028,0010
0028,0011 0028,0030 0028,0034 0028,0100 0028,0101 0028,0102 0028,0103 0028,1050 0028,1051
0028,1052 0028,1053 0028,1101 0028,1102 0028,1103 0028,1201 0028,1202 0028,1203 7FE0,0010"""
TAIL_GROUPS = {0x0020, 0x0028, 0x7FE0}
EXCLUDED_VRS = {"up"}  # directory record offsets are reached by group and element


def excluded(tag, vr, keyword):
    group, element = tag
    retired_palette = group == 0x0028 and (0x1111 <= element <= 0x1113 or 0x1211 <= element <= 0x1214)
    return vr in EXCLUDED_VRS or retired_palette or group % 2 == 1


def words(keyword):
    return re.findall(r"[A-Z]+(?=[A-Z][a-z])|[A-Z]?[a-z]+|[A-Z]+|[0-9]+", keyword)


def main():
    entries = []
    for line in open(sys.argv[1], encoding="latin-1"):
        fields = line.rstrip("\n").split("\t")
        m = re.fullmatch(r"\(([0-9A-F]{4}),([0-9A-F]{4})\)", fields[0]) if len(fields) >= 5 else None
        if not m:
            continue
        tag = (int(m.group(1), 16), int(m.group(2), 16))
        vr, keyword, origin = fields[1], fields[2], fields[4]
        if excluded(tag, vr, keyword) or origin not in ("DICOM", "DICOM/retired"):
            continue
        entries.append((tag, keyword, origin == "DICOM/retired"))
    entries.sort()
    text = open(sys.argv[2], encoding="utf-8").read().replace("'s", "")
    required = {tuple(int(p, 16) for p in t.split(",")) for t in REQUIRED.split()}

    def named(keyword):
        pattern = r"\b" + r"[\s-]+".join(words(keyword.replace("RETIRED_", ""))) + r"\b"
        return re.search(pattern, text, re.IGNORECASE) is not None

    def rank(entry):
        tag, keyword, retired = entry
        return (tag not in required, not named(keyword), retired, tag)

    chosen = []
    anchors = sorted(PINNED.items())
    low, low_id = None, -1
    for tag, ident in anchors:
        gap = [e for e in entries if (low is None or e[0] > low) and e[0] < tag]
        need = ident - low_id - 1
        if len(gap) < need:
            sys.exit(f"not enough attributes before {tag}")
        picked = sorted(sorted(gap, key=rank)[:need])
        missing = [e for e in gap if e[0] in required and e not in picked]
        if missing:
            sys.exit(f"required attributes do not fit before {tag}: {missing}")
        chosen += picked + [next(e for e in entries if e[0] == tag)]
        low, low_id = tag, ident
    chosen += [e for e in entries if e[0] > low and
               (e[0] in required or (named(e[1]) and not e[2]) or (e[0][0] in TAIL_GROUPS and not e[2]))]
    for ident, (tag, keyword, retired) in enumerate(chosen):
        assert PINNED.get(tag, ident) == ident
        print(f"  X(0x{tag[0]:04X}, 0x{tag[1]:04X}, {keyword}) \\")


main()
