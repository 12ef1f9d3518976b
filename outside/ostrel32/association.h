// One requested association with a peer, opened by the constructor and closed by the
// destructor: released when it is still open, aborted when the release fails or when an
// exchange went wrong, then dropped and destroyed. Failures are logged, never thrown.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <string>
#include <vector>

namespace korva::ostrel {

class Network;

struct Peer {
    std::string callingAETitle;
    std::string calledAETitle;
    std::string host;
    int port = 0;
};

struct ProposedContext {
    std::string abstractSyntax;
    std::vector<std::string> transferSyntaxes; // in order of preference
};

struct AcceptedContext {
    T_ASC_PresentationContextID id = 0; // 0: none accepted
    std::string transferSyntax;
};

class Association {
public:
    Association(Network& network, const Peer& peer, const std::vector<ProposedContext>& contexts);
    ~Association();
    Association(const Association&) = delete;
    Association& operator=(const Association&) = delete;

    bool established() const { return established_; }
    T_ASC_Association* get() const { return association_; }
    int timeoutSeconds() const { return timeoutSeconds_; }

    // The accepted context for `abstractSyntax`, preferring one with `transferSyntax`.
    AcceptedContext acceptedContext(const std::string& abstractSyntax,
                                    const std::string& transferSyntax) const;
    // After a failed exchange the peer may be stuck: close without waiting for a release.
    void abortOnClose() { abortOnClose_ = true; }

private:
    bool request(Network& network, const Peer& peer, const std::vector<ProposedContext>& contexts);
    void close();

    T_ASC_Association* association_ = nullptr;
    T_ASC_Parameters* parameters_ = nullptr; // owned here until the association takes them
    int timeoutSeconds_;
    bool established_ = false;
    bool abortOnClose_ = false;
};

} // namespace korva::ostrel
