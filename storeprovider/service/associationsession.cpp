/*
 * Runs one association on a worker thread, from accept to teardown. AssociationHandle owns the
 * association: it publishes the accepted socket into the shared slot and decrements the shared
 * pending-accept count at most once. AssociationSession::run then calls requestOver and asks
 * claimSlot for a serving slot, and either serves or refuses the request. Serving negotiates
 * presentation contexts, checks the application context, acknowledges, and loops over received
 * commands until a release, an abort or a failure ends it. On every path the handle's destructor
 * clears the slot, then drops and destroys the association.
 */
#include "associationsession.h"

#include "acceptwatch.h"
#include "datestamp.h"
#include "implementationidentity.h"
#include "logtext.h"
#include "messagereader.h"
#include "requestsummary.h"
#include "storageclasses.h"
#include "storereceiver.h"

#include <cstdio>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/dul.h>
#include <vector>

namespace nimbre {
namespace {

// The largest PDU this side offers to receive, passed to ASC_receiveAssociation.
constexpr long kMaxReceivePdu = 16384;
// The poll saw the request waiting; the worker's accept must not block forever if another
// thread took it first. The request itself is then awaited for the connection's own time-out.
constexpr int kAcceptWaitSeconds = 2;
// The only application context name checkApplicationContext lets through; any other name gets a
// permanent rejection.
constexpr const char* kApplicationContext = "1.2.840.10008.3.1.1.1";

// Receives, drops and destroys the association; a failure ends only this worker.
class AssociationHandle {
public:
    // Keeps references to the context and the slot, so both must outlive the handle.
    AssociationHandle(const ServiceContext& ctx, std::atomic<int>& slot) : ctx_(ctx), slot_(slot) {}
    ~AssociationHandle() {
        // The slot holds -1 whenever no association runs, and it is reset before the drop closes
        // the connection.
        slot_ = -1;
        // Destroy whatever the drop returned: skipping it would leak the association.
        reportReleaseFailure(ASC_dropSCPAssociation(assoc_));
        reportReleaseFailure(ASC_destroyAssociation(&assoc_));
    }
    AssociationHandle(const AssociationHandle&) = delete;
    AssociationHandle& operator=(const AssociationHandle&) = delete;
    T_ASC_Association* get() const { return assoc_; }

    // The socket is published the moment it is accepted, so program end can abort a peer
    // that never sends its request, and a started worker stops counting as pending.
    OFCondition receive() {
        OFCondition cond;
        {
            // The watch lives only inside this block, so the callback, which captures this, can be
            // reached only during the receive call on this thread.
            AcceptWatch watch([this](int socket) {
                slot_ = socket;
                leavePending();
            });
            cond = ASC_receiveAssociation(ctx_.network, &assoc_, kMaxReceivePdu, nullptr, nullptr,
                                          OFFalse, DUL_NOBLOCK, kAcceptWaitSeconds);
        }
        // Nothing was accepted when the request had gone before this worker came to it.
        leavePending();
        return cond;
    }

private:
    // Decrements the shared count only on the first call, and only when a counter is configured.
    // After the accept callback has run, the second call from receive does nothing.
    void leavePending() {
        if (pendingAccept_ && ctx_.pendingAccepts)
            ctx_.pendingAccepts->fetch_sub(1);
        pendingAccept_ = false;
    }
    // A release failure is logged and reported but never returned, because the destructor has no
    // caller to hand it to.
    void reportReleaseFailure(const OFCondition& cond) {
        if (cond.good())
            return;
        ctx_.log.write("$$ Cannot release the association's resources\n");
        ctx_.report.failed(cond);
    }

    const ServiceContext& ctx_;
    std::atomic<int>& slot_;
    T_ASC_Association* assoc_ = nullptr;
    // True until this worker has either accepted a socket or finished its receive attempt.
    bool pendingAccept_ = true;
};

// Prints the verbose arrival line, then, in debug mode, all of the request's parameters.
void logRequest(const ServiceContext& ctx, const AssociationSwitches& sw,
                T_ASC_Association* assoc) {
    if (sw.verbose)
        ctx.log.write("** Association Received " + dateStampNow() + "\n");
    if (sw.debug)
        printParameters(assoc, ASC_ASSOC_RQ);
}

// Accepts the verification class first and then every storage class, each with the same list of
// preferred transfer syntaxes. If the first call fails, the second is skipped. On either failure
// serve returns, and the handle drops the association.
bool acceptContexts(const ServiceContext& ctx, const AssociationSwitches& sw,
                    T_ASC_Association* assoc) {
    std::span<const char* const> syntaxes = acceptedTransferSyntaxes();
    const char* verification[] = {kVerificationSopClass};
    // Holds pointers to the uids of storageClasses(), which must stay valid until the accept call
    // returns.
    std::vector<const char*> storage;
    for (const StorageClass& c : storageClasses())
        storage.push_back(c.uid);
    OFCondition cond = ASC_acceptContextsWithPreferredTransferSyntaxes(
        assoc->params, verification, 1, const_cast<const char**>(syntaxes.data()),
        static_cast<int>(syntaxes.size()));
    if (cond.good())
        cond = ASC_acceptContextsWithPreferredTransferSyntaxes(
            assoc->params, storage.data(), static_cast<int>(storage.size()),
            const_cast<const char**>(syntaxes.data()), static_cast<int>(syntaxes.size()));
    if (cond.bad()) {
        ctx.report.failed(cond, sw.verbose);
        return false;
    }
    return true;
}

bool checkApplicationContext(const ServiceContext& ctx, const AssociationSwitches& sw,
                             T_ASC_Association* assoc) {
    // Zero-filled, so a failed lookup still leaves a terminated string to compare and log.
    char name[DUL_LEN_NAME + 1] = {};
    OFCondition cond = ASC_getApplicationContextName(assoc->params, name, sizeof name);
    if (cond.good() && std::string(name) == kApplicationContext)
        return true;
    // Permanent and from the service user, unlike the transient congestion rejection in refuse.
    T_ASC_RejectParameters reject = {ASC_RESULT_REJECTEDPERMANENT, ASC_SOURCE_SERVICEUSER,
                                     ASC_REASON_SU_APPCONTEXTNAMENOTSUPPORTED};
    if (sw.verbose) {
        ctx.log.write("** Association Rejected: bad application context name\n");
        ctx.log.write(printable(name));
        ctx.log.write("\n");
    }
    // The rejection is sent whether or not logging is on. A failure to send it is only reported,
    // and the function returns false either way.
    cond = ASC_rejectAssociation(assoc, &reject);
    if (cond.bad())
        ctx.report.failed(cond, sw.verbose);
    return false;
}

OFCondition answerEcho(const ServiceContext& ctx, const AssociationSwitches& sw,
                       T_ASC_Association* assoc, T_DIMSE_Message& msg,
                       T_ASC_PresentationContextID presId) {
    if (sw.verbose) {
        ctx.log.write("-- Echo Request Received " + dateStampNow() + "\n");
        printMessage(msg, presId);
    }
    // Every echo request is answered with success, using the message ID and class of the received
    // request.
    OFCondition cond =
        DIMSE_sendEchoResponse(assoc, presId, &msg.msg.CEchoRQ, STATUS_Success, nullptr);
    if (cond.bad()) {
        ctx.log.write("storescp: Echo SCP Failed:\n");
        ctx.report.failed(cond);
    }
    return cond;
}

// Reads and answers one command at a time until a receive or a handler fails. The loop has no
// other exit, so it always returns a bad condition, and a peer's release or abort arrives as one.
OFCondition runCommands(const ServiceContext& ctx, const AssociationSwitches& sw,
                        T_ASC_Association* assoc) {
    MessageReader reader(assoc, sw.networkTimeout);
    for (;;) {
        T_DIMSE_Message msg;
        T_ASC_PresentationContextID presId = 0;
        OFCondition cond = reader.receiveCommand(msg, presId);
        if (cond.bad())
            return cond;
        switch (msg.CommandField) {
        case DIMSE_C_ECHO_RQ:
            cond = answerEcho(ctx, sw, assoc, msg, presId);
            break;
        case DIMSE_C_STORE_RQ:
            cond = receiveStore(ctx, sw, reader, assoc, msg, presId);
            break;
        default: {
            char line[64];
            std::snprintf(line, sizeof line, "storescp: Cannot handle command: 0x%x\n",
                          static_cast<unsigned>(msg.CommandField));
            ctx.log.write(line);
            // After it is logged, any command other than echo or store ends the loop and leads to
            // an abort in finishAssociation.
            cond = DIMSE_BADCOMMANDTYPE;
        }
        }
        if (cond.bad())
            return cond;
    }
}

// Sorts out the loop's ending condition. A release request is acknowledged, a peer abort needs
// nothing more, and anything else is logged and answered with an abort. For example, an unknown
// command gives DIMSE_BADCOMMANDTYPE, which lands in the abort branch.
void finishAssociation(const ServiceContext& ctx, const AssociationSwitches& sw,
                       T_ASC_Association* assoc, const OFCondition& result) {
    if (result == DUL_PEERREQUESTEDRELEASE) {
        if (sw.verbose)
            ctx.log.write("** Association Release\n");
        OFCondition cond = ASC_acknowledgeRelease(assoc);
        if (cond.bad())
            ctx.report.failed(cond);
    } else if (result == DUL_PEERABORTEDASSOCIATION) {
        if (sw.verbose)
            ctx.log.write("** Association Aborted\n");
    } else {
        ctx.log.write("$$ DIMSE Failure (aborting association):\n");
        ctx.report.failed(result);
        ASC_abortAssociation(assoc);
    }
}

} // namespace

// The switches are read from the settings once, when the session is built.
AssociationSession::AssociationSession(const ServiceContext& context, std::atomic<int>& socketSlot)
    : ctx_(context),
      socketSlot_(socketSlot), switches_(switchesOf(context.settings)) {}

AssociationSession::Outcome AssociationSession::run(const std::function<void()>& requestOver,
                                                    const std::function<bool()>& claimSlot) {
    AssociationHandle handle(ctx_, socketSlot_);
    const OFCondition received = handle.receive();
    // Called on every path, including a failed receive, and before the slot is claimed, so the
    // caller learns the request is over even when no association follows.
    requestOver();
    if (received.bad()) {
        ctx_.report.failed(received, switches_.verbose);
        return Outcome::NoRequest;
    }
    // A refused request is still logged, then rejected transiently; the handle drops it as usual.
    if (!claimSlot()) {
        logRequest(ctx_, switches_, handle.get());
        refuse(handle.get());
        return Outcome::Refused;
    }
    if (switches_.verbose) {
        ctx_.log.write("\n");
        ctx_.log.write("***** Connection wanted\n");
    }
    logRequest(ctx_, switches_, handle.get());
    // For the rest of the association, the network time-out replaces the request time-out the
    // connection was created with.
    setReadTimeout(handle.get(), switches_.networkTimeout);
    serve(handle.get());
    return Outcome::Served;
}

void AssociationSession::serve(T_ASC_Association* assoc) {
    if (!acceptContexts(ctx_, switches_, assoc))
        return;
    ASC_setAPTitles(assoc->params, nullptr, nullptr, "SCP");
    if (!checkApplicationContext(ctx_, switches_, assoc))
        return;
    // strlcpy truncates to the parameter's field and always terminates, so the identity constants
    // cannot overrun it.
    OFStandard::strlcpy(assoc->params->ourImplementationClassUID, korva::kImplementationClassUid,
                        sizeof assoc->params->ourImplementationClassUID);
    OFStandard::strlcpy(assoc->params->ourImplementationVersionName,
                        korva::kImplementationVersionName,
                        sizeof assoc->params->ourImplementationVersionName);
    // Acknowledged even when no presentation context was accepted; the verbose log notes that
    // case, but the command loop still runs.
    OFCondition cond = ASC_acknowledgeAssociation(assoc);
    if (cond.bad()) {
        ctx_.report.failed(cond);
        return;
    }
    if (switches_.verbose) {
        char line[80];
        std::snprintf(line, sizeof line, "** Association Acknowledged (MSPDV %lu)\n",
                      static_cast<unsigned long>(assoc->sendPDVLength));
        ctx_.log.write(line);
        if (ASC_countAcceptedPresentationContexts(assoc->params) == 0)
            ctx_.log.write("        (but no valid presentation contexts)\n");
        if (switches_.debug)
            printParameters(assoc, ASC_ASSOC_AC);
    }
    // The command loop starts only after the acknowledgement has gone out, and its ending
    // condition decides between release, abort or nothing.
    finishAssociation(ctx_, switches_, assoc, runCommands(ctx_, switches_, assoc));
}

// Answers a request that arrived while claimSlot granted no slot.
void AssociationSession::refuse(T_ASC_Association* assoc) {
    if (switches_.verbose)
        ctx_.log.write("** Refusing Association...\n");
    // A transient congestion reason tells the peer the rejection may not last, unlike the
    // permanent one for a wrong application context.
    T_ASC_RejectParameters reject = {ASC_RESULT_REJECTEDTRANSIENT,
                                     ASC_SOURCE_SERVICEPROVIDER_PRESENTATION_RELATED,
                                     ASC_REASON_SP_PRES_TEMPORARYCONGESTION};
    OFCondition cond = ASC_rejectAssociation(assoc, &reject);
    if (cond.bad()) {
        ctx_.log.write("Association Reject Failed:\n");
        ctx_.report.failed(cond);
    }
}

} // namespace nimbre
