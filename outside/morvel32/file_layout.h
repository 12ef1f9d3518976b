// Finds where the nodes of a tree read from a file lie in it: element tags, the first element
// of every sequence item and the fragments (hence frames) of encapsulated pixel data.
#pragma once

#include "bounded_file.h"
#include "node_impl.h"

namespace morvel {

// A Part 10 file: a 128-byte preamble, then "DICM".
bool hasPreamble(BoundedFile& file);

// Walks the file's element headers alongside the tree that DCMTK parsed from it; positions
// stay 0 where the file cannot be followed (deflated data, damaged structure). A tree read up
// to its Pixel Data is walked that far.
void locateInFile(DCT_Node& root, BoundedFile& file, bool stopAtPixelData);

} // namespace morvel
