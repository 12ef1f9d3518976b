// One query or move against a remote archive: network, association, one C-FIND or C-MOVE
// exchange, release or abort, with every trace and error line of the engine.
#pragma once

#include <functional>
#include <string>

class DcmDataset;

namespace fendra::engine {

enum class OperationKind { Query, Move };

// Called for each pending C-FIND response that carries an identifier, in arrival order.
using ResponseHandler = std::function<void(DcmDataset& identifier)>;

struct OperationRequest {
    OperationKind kind = OperationKind::Query;
    std::string callingAE;
    std::string calledAE;
    std::string host;
    int port = 0;
    DcmDataset* identifier = nullptr;
    std::string moveDestination; // moves only
    ResponseHandler onResponse;  // queries only
};

// True when the association was made, the exchange completed and the association released.
bool runOperation(const OperationRequest& request);

} // namespace fendra::engine
