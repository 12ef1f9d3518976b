// A storage peer built from the toolkit's own acceptor that answers every C-STORE with a chosen
// status, for the statuses no ready-made tool sends back (warnings, cancel, processing failure).
// It listens on the port given until it is destroyed.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/scp.h>

#include <atomic>
#include <thread>

namespace korva::ostrel::test {

class StatusPeer : private DcmSCP {
public:
    StatusPeer(int port, const char* aeTitle);
    ~StatusPeer() override;
    StatusPeer(const StatusPeer&) = delete;
    StatusPeer& operator=(const StatusPeer&) = delete;

    bool listening() const { return listening_; }
    // The status of the responses to the C-STOREs that follow (success at first).
    void answerWith(Uint16 status) { storeStatus_ = status; }
    // C-STOREs whose data set with pixel data was received whole before the status went out.
    int storesReceived() const { return storesReceived_; }

private:
    OFCondition handleIncomingCommand(T_DIMSE_Message* message,
                                      const DcmPresentationContextInfo& context) override;
    Uint16 checkSTORERequest(T_DIMSE_C_StoreRQ& request, DcmDataset* dataSet) override;
    OFBool stopAfterConnectionTimeout() override { return stopping_; }

    std::atomic<Uint16> storeStatus_{0};
    std::atomic<int> storesReceived_{0};
    bool listening_ = false;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
};

} // namespace korva::ostrel::test
