// A small DICOM archive built on the toolkit's acceptor, whose answers a test scripts: which
// contexts it accepts, rejection, the C-FIND matches it returns and its final status, an abort or
// silence in the middle, how slowly it answers, whether it honours C-CANCEL, the C-MOVE
// responses. It records what the requestor sent.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fendra::test {

struct ArchiveScript {
    std::vector<std::string> acceptedModels; // abstract syntaxes accepted; others refused
    bool reject = false;
    // C-FIND pending responses, in order; a match with a Query/Retrieve Level answers only
    // queries of that level.
    std::vector<DcmDataset> matches;
    Uint16 findStatus = 0x0000; // final C-FIND status, after the matches
    // Pause before each pending response (C-FIND and C-MOVE): an archive that answers slowly.
    std::chrono::milliseconds responseGap{0};
    int movePending = 0; // pending C-MOVE responses before the final one
    // C-CANCEL ends the exchange with status Cancel, unless the archive goes on regardless.
    bool ignoreCancel = false;
    // Counted in pending C-FIND responses sent; a C-MOVE sends none, so 0 applies to it too.
    int abortAfterMatches = -1;  // abort the association after that many
    int silentAfterMatches = -1; // answer nothing more after that many, until the requestor goes
    Uint16 moveStatus = 0x0000;
    std::optional<Uint16> moveFailedCount; // absent: no count in the final response
    int associations = 1;                  // how many associations it serves
};

class ScriptedArchive {
public:
    explicit ScriptedArchive(ArchiveScript script);
    ~ScriptedArchive();
    ScriptedArchive(const ScriptedArchive&) = delete;
    ScriptedArchive& operator=(const ScriptedArchive&) = delete;

    bool ready() const { return port_ > 0; }
    // Waits until it has served its associations (or its waits ran out).
    void join();
    int port() const { return port_; }

    // What the last requestor sent.
    std::string implementationClassUid() const;
    std::string implementationVersionName() const;
    std::string moveDestination() const;
    std::unique_ptr<DcmDataset> lastIdentifier() const;
    bool released() const { return released_; }
    bool cancelReceived() const { return cancelReceived_; }
    // The requestor aborted the association (rather than releasing it or going away).
    bool abortedByRequestor() const { return abortedByRequestor_; }
    // C-FIND and C-MOVE requests received so far.
    int requests() const { return requests_; }
    // Pending C-FIND and C-MOVE responses sent so far.
    int pendingSent() const { return pendingSent_; }

private:
    void serve(T_ASC_Network* network);
    void serveAssociation(T_ASC_Association* association);
    bool cutShort(T_ASC_Association* association, int sent);
    void keepSilent(T_ASC_Association* association);
    void serveFind(T_ASC_Association* association, T_ASC_PresentationContextID context,
                   T_DIMSE_C_FindRQ& request, DcmDataset& identifier);
    void serveMove(T_ASC_Association* association, T_ASC_PresentationContextID context,
                   T_DIMSE_C_MoveRQ& request);
    // Waits the response gap; true when the requestor sent C-CANCEL that the archive honours.
    bool pauseAndCheckCancel(T_ASC_Association* association, T_ASC_PresentationContextID context,
                             DIC_US messageId);

    ArchiveScript script_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string implementationClassUid_;
    std::string implementationVersionName_;
    std::string moveDestination_;
    std::unique_ptr<DcmDataset> lastIdentifier_;
    std::atomic<bool> released_{false};
    std::atomic<bool> cancelReceived_{false};
    std::atomic<bool> abortedByRequestor_{false};
    std::atomic<int> requests_{0};
    std::atomic<int> pendingSent_{0};
    bool cutAssociation_ = false; // the exchange ended the association (serving thread only)
};

} // namespace fendra::test
