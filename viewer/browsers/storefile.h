// Sending one file the way the store dialog's choice says: its anonymised copy when
// anonymisation was chosen, the file itself otherwise.
#pragma once

#include "viewer/browsers/dicomstoremodel.h"

namespace tavion {

enum class StoreResult {
    Stored,        // the peer accepted the file (or its anonymised copy)
    NotAnonymized, // the anonymised copy could not be made: nothing was sent
    Refused,       // the peer could not be reached or did not accept it
};

// Blocks until the peer has answered (call it from a worker thread in a window). The anonymised
// copy is removed before it returns, whatever the store gave.
StoreResult storeFile(const DicomStoreChoice& choice, const QString& path);

} // namespace tavion
