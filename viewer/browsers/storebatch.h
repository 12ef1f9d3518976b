// What a browser's store batch needs besides its lists: the store dialog's choice, and sending
// one file while the dialog stays responsive.
#pragma once

#include "viewer/browsers/dicomstoremodel.h"

#include <QString>

#include <optional>

namespace tavion {

// Asks where to send (the store dialog); nothing when the user cancels.
class StoreChoiceAsker {
public:
    virtual ~StoreChoiceAsker() = default;
    virtual std::optional<DicomStoreChoice> askStoreChoice(const QString& ownTitle) = 0;
};

// The store dialog 146 itself.
class StoreDialogAsker : public StoreChoiceAsker {
public:
    std::optional<DicomStoreChoice> askStoreChoice(const QString& ownTitle) override;
};

// Sends `file` by C-STORE to the chosen peer on a worker thread, handling the window's events
// meanwhile so that the dialog repaints and its Abort button can be pressed; true when the
// peer took it.
bool storeFileResponsively(const DicomStoreChoice& choice, const QString& file);

} // namespace tavion
