// Saving a DCMTK file format object through a ReplacingFile: the file appears under its name
// only once it is complete.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <string>

namespace korva {

struct SaveOutcome {
    bool created = false; // a temporary file could be made beside the destination
    OFCondition written;  // the creation, the write and the rename
};

// Makes the File Meta Information for `xfer` with this suite named as the file's writer and the
// group length recomputed, ready for a save that leaves the meta group as it is.
OFCondition makeSuiteMetaInformation(DcmFileFormat& file, E_TransferSyntax xfer);

// Writes File Meta Information and data set as they are (the meta group is not updated) with
// explicit lengths; the grouping and padding choices are the caller's.
SaveOutcome saveReplacing(DcmFileFormat& file, const std::string& path, E_TransferSyntax xfer,
                          E_GrpLenEncoding groupLength, E_PaddingEncoding padding);

} // namespace korva
