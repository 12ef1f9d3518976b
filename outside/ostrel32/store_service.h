// Storage of one DICOM file on a peer: one association proposing the file's SOP class with its
// own transfer syntax and the uncompressed ones, one C-STORE, release.
#pragma once

#include "association.h"

#include <string>

namespace korva::ostrel {

// True when the peer answered the C-STORE with success or a warning.
bool storeFile(const Peer& peer, const std::string& filePath);

} // namespace korva::ostrel
