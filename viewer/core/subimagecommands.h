// The subimage commands on a view's image: Ajust Selections and the DICOM exports of the
// selected rectangles (one multi-frame file, or one file per rectangle), built from scratch
// with the identification the user typed.
#pragma once

#include "viewer/core/commandtarget.h"

#include <QPoint>
#include <QString>

#include <optional>
#include <vector>

namespace tavion {

class CTavionView;

struct DicomBuilderFields {
    QString patientName;
    bool male = false;
    QString patientId;
    QString birthDate;
    QString studyInstanceUid;
    QString seriesInstanceUid;
    QString imageUidRoot;
    QString destination; // path without extension
};

// Moves each point of the view's selection onto the first bright block near it.
void ajustSelections(CTavionView& view);

// Writes the selected rectangles of the current frame: "<destination>.dcm" with one frame per
// point, or "<destination><n>.dcm" for n = 1, 2, ... Nothing is written when a check fails.
void exportSubimages(CTavionView& view, bool multiframe, const DicomBuilderFields& fields);

// The six subimage commands and their states, for the view.
bool onSubimageCommand(CTavionView& view, int command);
std::optional<CommandState> subimageCommandState(const CTavionView& view, int command);

} // namespace tavion
