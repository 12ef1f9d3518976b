/*
 * Opens one association with a peer on top of a Network and tears it down again. The constructor
 * creates the parameters, stamps our implementation identity, proposes each context under its own
 * odd identifier and requests the association; the outcome becomes established_. acceptedContext
 * then finds which proposal the peer accepted. close, run by the destructor, frees whichever of
 * the parameters or the association is still owned here, releasing or aborting first only when the
 * association was established. Failures are logged and reported by returning false.
 */
#include "association.h"

#include "implementationidentity.h"

#include "diagnostics.h"
#include "network.h"
#include "settings.h"

#include <dcmtk/ofstd/ofstd.h>

namespace korva::ostrel {
namespace {
// The largest PDU we announce we can receive, given when the parameters are created.
constexpr long maxReceivePDU = 65536;

// Joins a phrase with the toolkit's text, giving lines such as "association request failed: "
// followed by the condition's text.
std::string conditionText(const char* what, const OFCondition& condition) {
    return std::string(what) + ": " + condition.text();
}
} // namespace

Association::Association(Network& network, const Peer& peer,
                         const std::vector<ProposedContext>& contexts)
    : timeoutSeconds_(network.timeoutSeconds()) {
    // established_ stays false when any step fails; acceptedContext and close both go by it.
    established_ = request(network, peer, contexts);
}

Association::~Association() {
    close();
}

bool Association::request(Network& network, const Peer& peer,
                          const std::vector<ProposedContext>& contexts) {
    // parameters_ owns what is created here until ASC_requestAssociation hands it to an
    // association; if that never happens close destroys it.
    OFCondition condition = ASC_createAssociationParameters(&parameters_, maxReceivePDU);
    if (condition.bad()) {
        logError(conditionText("cannot create association parameters", condition));
        return false;
    }
    // What our build tells every peer about itself, instead of the toolkit's own identity.
    OFStandard::strlcpy(parameters_->ourImplementationClassUID, kImplementationClassUid,
                        sizeof parameters_->ourImplementationClassUID);
    OFStandard::strlcpy(parameters_->ourImplementationVersionName, kImplementationVersionName,
                        sizeof parameters_->ourImplementationVersionName);
    ASC_setAPTitles(parameters_, peer.callingAETitle.c_str(), peer.calledAETitle.c_str(), nullptr);
    const std::string address = peer.host + ":" + std::to_string(peer.port);
    // The calling address is this host's name; the called one is the peer written as "host:port".
    ASC_setPresentationAddresses(parameters_, OFStandard::getHostName().c_str(), address.c_str());

    // With three contexts the identifiers are 1, 3 and 5.
    T_ASC_PresentationContextID id = 1; // proposals take odd identifiers
    for (const ProposedContext& context : contexts) {
        // The pointers point into the caller's strings, which live on through the call below.
        std::vector<const char*> syntaxes;
        for (const std::string& syntax : context.transferSyntaxes)
            syntaxes.push_back(syntax.c_str());
        condition = ASC_addPresentationContext(parameters_, id, context.abstractSyntax.c_str(),
                                               syntaxes.data(), static_cast<int>(syntaxes.size()));
        if (condition.bad()) {
            logError(conditionText("cannot propose a presentation context", condition));
            return false;
        }
        id += 2;
    }

    logVerbose("requesting association " + peer.callingAETitle + " -> " + peer.calledAETitle +
               " at " + address);
    if (debugEnabled()) {
        OFString dump;
        logDebug(ASC_dumpParameters(dump, parameters_, ASC_ASSOC_RQ).c_str());
    }
    condition = ASC_requestAssociation(network.get(), parameters_, &association_);
    // An association can exist even when the request failed, for instance after a rejection;
    // clearing parameters_ keeps close from destroying them a second time.
    if (association_)
        parameters_ = nullptr; // the association owns them from here on
    if (condition.bad()) {
        // A rejection is reported with the peer's reasons read back from the association; the
        // association itself is left for close, which drops and destroys it without a release
        // because established_ is false.
        if (condition == DUL_ASSOCIATIONREJECTED && association_) {
            T_ASC_RejectParameters reject;
            ASC_getRejectParameters(association_->params, &reject);
            OFString text;
            logError("association rejected: " +
                     std::string(ASC_printRejectParameters(text, &reject).c_str()));
        } else {
            logError(conditionText("association request failed", condition));
        }
        return false;
    }
    if (debugEnabled()) {
        OFString dump;
        logDebug(ASC_dumpParameters(dump, association_->params, ASC_ASSOC_AC).c_str());
    }
    logVerbose("association accepted, " +
               std::to_string(ASC_countAcceptedPresentationContexts(association_->params)) +
               " presentation context(s)");
    return true;
}

// Looks first for a context accepted with exactly `transferSyntax`, then for any accepted context
// of the abstract syntax. For a compressed file proposed in two contexts whose peer accepts only
// the uncompressed one, the second lookup finds it, and the returned syntax tells the caller what
// to convert to. An empty result, id 0, means not established or nothing accepted.
AcceptedContext Association::acceptedContext(const std::string& abstractSyntax,
                                             const std::string& transferSyntax) const {
    if (!established_)
        return {};
    T_ASC_PresentationContextID id = ASC_findAcceptedPresentationContextID(
        association_, abstractSyntax.c_str(), transferSyntax.c_str());
    if (id == 0)
        id = ASC_findAcceptedPresentationContextID(association_, abstractSyntax.c_str());
    T_ASC_PresentationContext context;
    if (id == 0 || ASC_findAcceptedPresentationContext(association_->params, id, &context).bad())
        return {};
    return {id, context.acceptedTransferSyntax};
}

// Parameters are destroyed only if no association took them. A failed request leaves an
// association that is only dropped and destroyed; an established one is released first, or aborted
// when abortOnClose_ is set or the release fails.
void Association::close() {
    if (parameters_)
        ASC_destroyAssociationParameters(&parameters_);
    if (!association_)
        return;
    if (established_) {
        bool abort = abortOnClose_;
        if (!abort) {
            const OFCondition condition = ASC_releaseAssociation(association_);
            if (condition.good()) {
                logVerbose("association released");
            } else {
                logError(conditionText("release failed, aborting", condition));
                abort = true;
            }
        }
        if (abort) {
            ASC_abortAssociation(association_);
            logVerbose("association aborted");
        }
    }
    ASC_dropAssociation(association_);
    ASC_destroyAssociation(&association_);
}

} // namespace korva::ostrel
