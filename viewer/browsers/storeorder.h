// What the store dialog hands to a store batch: the own AE title, the chosen peer and, when the
// images are to be anonymised, the new patient values and the darkened rectangle.
#pragma once

#include "viewer/browsers/anonymizer.h"

#include <QString>

#include <optional>

namespace tavion {

struct AnonymizationOrder {
    QString newName;
    QString newId;
    std::optional<DarkenRect> darken;
};

struct StoreOrder {
    QString ownAeTitle;
    QString calledAeTitle;
    QString host;
    int port = 0;
    std::optional<AnonymizationOrder> anonymization;
};

// Asks the user where to send (the store dialog); nothing when the user cancels.
class StoreOrderAsker {
public:
    virtual ~StoreOrderAsker() = default;
    virtual std::optional<StoreOrder> askStoreOrder(const QString& ownAeTitle) = 0;
};

// Sends one file by C-STORE on a worker thread, handling the window's events meanwhile, so
// the dialog repaints and its Abort button can be pressed; true when the peer took it.
bool storeFileResponsively(const StoreOrder& order, const QString& file);

} // namespace tavion
