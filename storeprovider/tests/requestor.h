// A DCMTK association requestor for cases the command line tools cannot produce: chosen
// application context, mixed proposals, commands on the wrong context, broken data sets.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <string>
#include <thread>
#include <vector>

namespace nimbre::test {

class Requestor {
public:
    Requestor();
    ~Requestor();
    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;

    void propose(const std::string& abstractSyntax, const std::vector<std::string>& syntaxes);
    // Requests the association; the result tells accepted, rejected or failed.
    OFCondition connect(int port, const std::string& calledAe = "ANY-SCP",
                        const std::string& applicationContext = "1.2.840.10008.3.1.1.1");
    T_ASC_Association* association() const { return assoc_; }
    T_ASC_Parameters* parameters() const { return params_; }
    // The transfer syntax accepted for the proposal of `abstractSyntax`, empty if refused.
    std::string acceptedSyntax(const std::string& abstractSyntax) const;
    T_ASC_RejectParameters rejection() const;

    OFCondition echo();
    // C-STORE of `dataset` announced with the given UIDs; `status` gets the response status.
    // With `cutAfterBytes` > 0 the connection is cut once that much of the data set is sent.
    OFCondition store(DcmDataset& dataset, const std::string& sopClass,
                      const std::string& sopInstance, Uint16& status, long cutAfterBytes = 0);
    OFCondition release();

private:
    T_ASC_Network* net_ = nullptr;
    T_ASC_Parameters* params_ = nullptr;
    T_ASC_Association* assoc_ = nullptr;
    int nextContextId_ = 1;
    long cutAfterBytes_ = 0;
    bool released_ = false;

    static void storeProgress(void* data, T_DIMSE_StoreProgress* progress, T_DIMSE_C_StoreRQ*);
    int socket() const;
};

// A verification association requested, and echoed once, on its own thread, so that the test
// can drive the provider's poll by hand meanwhile; then released there, or left open.
class BackgroundEcho {
public:
    enum class Then { StayOpen, Release };
    explicit BackgroundEcho(int port, Then then = Then::StayOpen);
    ~BackgroundEcho();
    BackgroundEcho(const BackgroundEcho&) = delete;
    BackgroundEcho& operator=(const BackgroundEcho&) = delete;

    // Waits for the thread; true when the association was acknowledged, the echo answered and,
    // if asked, the release confirmed.
    bool succeeded();
    OFCondition release();

private:
    Requestor requestor_;
    bool succeeded_ = false;
    std::thread thread_;
};

} // namespace nimbre::test
