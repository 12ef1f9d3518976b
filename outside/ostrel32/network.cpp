/*
 * Prepares a requestor network for one exchange. The member initialisers save the toolkit's
 * process-wide time-outs before the body overwrites them, so the destructor can restore them even
 * when initialising the network or installing the no-delay transport layer failed.
 */
#include "network.h"

#include "diagnostics.h"
#include "no_delay_transport_layer.h"

#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dul.h>
#include <string>

namespace korva::ostrel {

Network::Network(int timeoutSeconds)
    : timeoutSeconds_(timeoutSeconds), savedConnectionTimeout_(dcmConnectionTimeout.get()),
      savedSendTimeout_(dcmSocketSendTimeout.get()),
      savedReceiveTimeout_(dcmSocketReceiveTimeout.get()) {
    // The toolkit applies these to each socket as it connects it, so a silent or unreachable
    // peer costs at most one time-out per step.
    dcmConnectionTimeout.set(timeoutSeconds);
    dcmSocketSendTimeout.set(timeoutSeconds);
    dcmSocketReceiveTimeout.set(timeoutSeconds);

    // A requestor accepts no connections, hence port 0.
    OFCondition condition = ASC_initializeNetwork(NET_REQUESTOR, 0, timeoutSeconds, &network_);
    if (condition.bad()) {
        logError(std::string("cannot initialise the network: ") + condition.text());
        network_ = nullptr;
        return;
    }
    // The final 1 hands the layer to the network, which owns it from then on.
    condition = ASC_setTransportLayer(network_, new NoDelayTransportLayer, 1);
    if (condition.bad()) {
        logError(std::string("cannot install the transport layer: ") + condition.text());
        // ready() is now false, so callers return before building an association.
        ASC_dropNetwork(&network_);
        network_ = nullptr;
    }
}

Network::~Network() {
    if (network_) {
        const OFCondition condition = ASC_dropNetwork(&network_);
        if (condition.bad())
            logError(std::string("cannot drop the network: ") + condition.text());
    }
    dcmConnectionTimeout.set(savedConnectionTimeout_);
    dcmSocketSendTimeout.set(savedSendTimeout_);
    dcmSocketReceiveTimeout.set(savedReceiveTimeout_);
}

} // namespace korva::ostrel
