// Test files for Morvel32, made at test time with DCMTK (in-process and its command-line
// tools): a small two-frame image in each uncompressed encoding, compressed copies, DICOMDIRs.
#pragma once

#include "contracts/morvel32.h"

#include <dcmtk/dcmdata/dcxfer.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class DcmFileFormat;

namespace morvel::test {

// The image every fixture holds: 16-bit MONOCHROME2, kRows x kColumns, kFrames frames.
constexpr unsigned short kRows = 3;
constexpr unsigned short kColumns = 4;
constexpr int kFrames = 2;
constexpr const char* kPatientName = "Doe^John";
constexpr const char* kPatientId = "PID-42";
// UIDs on the branch of the suite's own root kept for Morvel32's test files.
constexpr const char* kStudyUid = "1.2.999.5.71.3.9.1.1";
constexpr const char* kSeriesUid = "1.2.999.5.71.3.9.1.1.2";
constexpr const char* kSopUid = "1.2.999.5.71.3.9.1.1.2.3";

// A tree that closes itself.
struct TreeCloser {
    void operator()(DCT_Node* root) const { dcCloseDataSet(root); }
};
using Tree = std::unique_ptr<DCT_Node, TreeCloser>;
// The text value of a node, "" when it is absent (a bounded copy of at most 255 characters).
std::string textOf(const DCT_Node* node);

// Pixel word i of frame f, chosen so that both bytes of a word matter.
std::uint16_t pixelValue(int frame, int index);
// Frame f as little-endian bytes.
std::vector<unsigned char> frameBytes(int frame);

// The image as a DCMTK file format object (meta header made on save).
DcmFileFormat makeImage();
// Writes the image as a Part 10 file, or as a bare data set without meta header.
void writeImage(const std::filesystem::path& path, E_TransferSyntax xfer);
void writeBareDataSet(const std::filesystem::path& path, E_TransferSyntax xfer);
// An 8-bit image of `frames` frames (value pattern by frame), for the compressors.
void writeEightBitImage(const std::filesystem::path& path, unsigned short rows,
                        unsigned short columns, int frames);

// Runs a DCMTK tool; fails the current test (and returns false) when it does not succeed.
bool runTool(const std::vector<std::string>& argv);
std::vector<unsigned char> readFile(const std::filesystem::path& path);

} // namespace morvel::test
