// A small DICOM archive built on the toolkit's acceptor, whose answers a test scripts: which
// contexts it accepts, rejection, the C-FIND matches it returns, an abort or silence in the
// middle, the final C-MOVE status and counts. It records what the requestor sent.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmnet/assoc.h>

#include <atomic>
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
    std::vector<DcmDataset> matches; // C-FIND pending responses, in order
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
    int port() const { return port_; }

    // What the last requestor sent.
    std::string implementationClassUid() const;
    std::string implementationVersionName() const;
    std::string moveDestination() const;
    std::unique_ptr<DcmDataset> lastIdentifier() const;
    bool released() const { return released_; }

private:
    void serve(T_ASC_Network* network);
    void serveAssociation(T_ASC_Association* association);
    bool cutShort(T_ASC_Association* association, int sent);

    ArchiveScript script_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string implementationClassUid_;
    std::string implementationVersionName_;
    std::string moveDestination_;
    std::unique_ptr<DcmDataset> lastIdentifier_;
    std::atomic<bool> released_{false};
};

} // namespace fendra::test
