// What a browser keeps for the whole run: the tree of its last reading, its count, the selection
// saved when images were opened, and the flags of a running scan or store batch. The disk and
// DICOMDIR browsers each have one, so reopening a dialog shows its last result without reading.
#pragma once

#include "viewer/browsers/browsetree.h"

#include <QString>

namespace tavion {

// Line indexes of the patient, study, series and last selected image; -1 = none.
struct SavedBrowseSelection {
    int patient = -1;
    int study = -1;
    int series = -1;
    int image = -1;
};

struct BrowseState {
    BrowseTree tree;
    int imagesFound = 0;
    SavedBrowseSelection savedSelection;
    bool scanInProgress = false;
    bool stopRequested = false; // Abort pressed during a scan or a store batch
    QString previewPath;        // image drawn in the preview frame; empty = none
};

BrowseState& diskBrowseState();
BrowseState& dicomDirBrowseState();

} // namespace tavion
