/*
 * Runs a scripted DICOM archive on a loopback port on its own thread, for tests of a
 * query/retrieve requestor. The constructor binds the network and starts serve, which accepts up
 * to script_.associations associations one after another. Each association can be rejected, or
 * accepted for the scripted models and then loop over C-FIND and C-MOVE requests until release,
 * abort or a scripted cut. Find answers come from script_.matches filtered by query level. Moves
 * send script_.movePending pending responses and then a scripted final status. The thread records
 * the requestor's implementation identifiers, the move destination and the last identifier under
 * mutex_, and the accessors copy them out under the same lock.
 */
#include "scriptedarchive.h"

#include "korva_test_support.h"

#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

#include <dcmtk/dcmdata/dcdeftag.h>

#include <cstring>
#include <thread>

namespace fendra::test {

namespace {

// Serves as the network timeout, the timeout for each receive, and the length of the silent phase.
const int kWaitSeconds = 15;

// A C-FIND response to `request`: a pending one carries `match`, the closing one none.
OFCondition sendFindResponse(T_ASC_Association* association, T_ASC_PresentationContextID context,
                             T_DIMSE_C_FindRQ* request, DIC_US status, DcmDataset* match) {
    T_DIMSE_C_FindRSP response{};
    response.MessageIDBeingRespondedTo = request->MessageID;
    OFStandard::strlcpy(response.AffectedSOPClassUID, request->AffectedSOPClassUID,
                        sizeof response.AffectedSOPClassUID);
    response.opts = O_FIND_AFFECTEDSOPCLASSUID;
    response.DimseStatus = status;
    // The closing response passes a null match, so it goes out without a dataset.
    response.DataSetType = match ? DIMSE_DATASET_PRESENT : DIMSE_DATASET_NULL;
    return DIMSE_sendFindResponse(association, context, request, &response, match, nullptr);
}

// An identifier without a Query/Retrieve Level gives an empty string.
std::string levelOf(DcmDataset& dataset) {
    OFString level;
    dataset.findAndGetOFString(DCM_QueryRetrieveLevel, level);
    return level.c_str();
}

} // namespace

// A free port can be taken by another process before it is bound, so up to five ports are tried.
// port_ is set only on success. If all five fail, no thread starts and join() does nothing.
ScriptedArchive::ScriptedArchive(ArchiveScript script) : script_(std::move(script)) {
    T_ASC_Network* network = nullptr;
    for (int attempt = 0; attempt < 5 && !network; ++attempt) {
        const int port = korva::test::freeLoopbackPort();
        if (ASC_initializeNetwork(NET_ACCEPTOR, port, kWaitSeconds, &network).good())
            port_ = port;
        else
            network = nullptr;
    }
    if (network)
        thread_ = std::thread([this, network] { serve(network); });
}

// Blocks until serve has gone through its associations or a receive has failed or timed out.
ScriptedArchive::~ScriptedArchive() {
    join();
}

void ScriptedArchive::join() {
    if (thread_.joinable())
        thread_.join();
}

std::string ScriptedArchive::implementationClassUid() const {
    std::lock_guard lock(mutex_);
    return implementationClassUid_;
}

std::string ScriptedArchive::implementationVersionName() const {
    std::lock_guard lock(mutex_);
    return implementationVersionName_;
}

std::string ScriptedArchive::moveDestination() const {
    std::lock_guard lock(mutex_);
    return moveDestination_;
}

// Returns a copy, so the caller's dataset is unaffected when a later request replaces
// lastIdentifier_.
std::unique_ptr<DcmDataset> ScriptedArchive::lastIdentifier() const {
    std::lock_guard lock(mutex_);
    return lastIdentifier_ ? std::make_unique<DcmDataset>(*lastIdentifier_) : nullptr;
}

void ScriptedArchive::serve(T_ASC_Network* network) {
    // Any failed receive, including a timeout when the requestor never connects, ends the loop,
    // even if fewer associations than scripted were served.
    for (int i = 0; i < script_.associations; ++i) {
        T_ASC_Association* association = nullptr;
        const OFCondition condition =
            ASC_receiveAssociation(network, &association, ASC_DEFAULTMAXPDU, nullptr, nullptr,
                                   OFFalse, DUL_NOBLOCK, kWaitSeconds);
        if (condition.good())
            serveAssociation(association);
        // Cleanup runs whenever an association object exists, whether or not the receive
        // succeeded.
        if (association) {
            ASC_dropSCPAssociation(association);
            ASC_destroyAssociation(&association);
        }
        if (condition.bad())
            break;
    }
    ASC_dropNetwork(&network);
}

void ScriptedArchive::serveAssociation(T_ASC_Association* association) {
    {
        std::lock_guard lock(mutex_);
        // Recorded before any reject, so tests can read the requestor's identifiers even for a
        // rejected association.
        implementationClassUid_ = association->params->theirImplementationClassUID;
        implementationVersionName_ = association->params->theirImplementationVersionName;
    }
    if (script_.reject) {
        // The rejection is permanent and gives the called AE title as not recognised.
        T_ASC_RejectParameters reject = {ASC_RESULT_REJECTEDPERMANENT, ASC_SOURCE_SERVICEUSER,
                                         ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED};
        ASC_rejectAssociation(association, &reject);
        return;
    }
    // The pointers refer to strings in script_, which outlives this call.
    std::vector<const char*> models;
    for (const std::string& model : script_.acceptedModels)
        models.push_back(model.c_str());
    const char* syntaxes[] = {UID_LittleEndianExplicitTransferSyntax,
                              UID_LittleEndianImplicitTransferSyntax};
    if (models.empty())
        models.push_back(UID_VerificationSOPClass); // never proposed: every context refused
    // Each proposed context whose abstract syntax is in models is accepted, preferring explicit
    // over implicit little endian.
    ASC_acceptContextsWithPreferredTransferSyntaxes(association->params, models.data(),
                                                    static_cast<int>(models.size()), syntaxes, 2);
    const OFCondition ack = ASC_acknowledgeAssociation(association);
    if (ack.bad()) {
        ASC_abortAssociation(association);
        return;
    }

    for (;;) {
        T_DIMSE_Message message{};
        T_ASC_PresentationContextID context = 0;
        OFCondition condition = DIMSE_receiveCommand(association, DIMSE_NONBLOCKING, kWaitSeconds,
                                                     &context, &message, nullptr);
        if (condition == DUL_PEERREQUESTEDRELEASE) {
            released_ = true; // before the answer, which ends the requestor's wait
            ASC_acknowledgeRelease(association);
            return;
        }
        if (condition == DUL_PEERABORTEDASSOCIATION)
            abortedByRequestor_ = true;
        // Any other failure, timeouts included, ends the association without a reply.
        if (condition.bad())
            return;
        DcmDataset* received = nullptr;
        if (DIMSE_receiveDataSetInMemory(association, DIMSE_NONBLOCKING, kWaitSeconds, &context,
                                         &received, nullptr, nullptr)
                .bad())
            return;
        {
            std::lock_guard lock(mutex_);
            // lastIdentifier_ takes ownership of the received dataset, replacing the previous
            // request's one.
            lastIdentifier_.reset(received);
        }
        // Cleared for each request, so only this request's handling can end the association.
        cutAssociation_ = false;
        ++requests_;
        if (message.CommandField == DIMSE_C_FIND_RQ) {
            serveFind(association, context, message.msg.CFindRQ, *received);
        } else if (message.CommandField == DIMSE_C_MOVE_RQ) {
            serveMove(association, context, message.msg.CMoveRQ);
        } else {
            // Any command other than C-FIND or C-MOVE ends the association.
            return;
        }
        if (abortedByRequestor_ || cutAssociation_)
            return;
    }
}

void ScriptedArchive::serveFind(T_ASC_Association* association, T_ASC_PresentationContextID context,
                                T_DIMSE_C_FindRQ& request, DcmDataset& identifier) {
    // Matches with no level answer every query. An identifier at "STUDY" gets those matches plus
    // the ones marked "STUDY".
    const std::string level = levelOf(identifier);
    std::vector<DcmDataset*> answers;
    for (DcmDataset& match : script_.matches) {
        const std::string matchLevel = levelOf(match);
        if (matchLevel.empty() || matchLevel == level)
            answers.push_back(&match);
    }
    // cutShort is checked before the final response too, when sent equals the answer count. With
    // three answers and abortAfterMatches at 3, three pending responses go out and then the
    // association is aborted with no final status.
    for (int sent = 0;; ++sent) {
        if (cutShort(association, sent))
            return;
        if (sent == static_cast<int>(answers.size()))
            break;
        // A cancel ends matching with the cancel status and skips the scripted final status.
        if (pauseAndCheckCancel(association, context, request.MessageID)) {
            sendFindResponse(association, context, &request,
                             STATUS_FIND_Cancel_MatchingTerminatedDueToCancelRequest, nullptr);
            return;
        }
        if (sendFindResponse(association, context, &request, STATUS_Pending, answers[sent]).bad()) {
            cutAssociation_ = true;
            return;
        }
        ++pendingSent_;
    }
    sendFindResponse(association, context, &request, script_.findStatus, nullptr);
}

void ScriptedArchive::serveMove(T_ASC_Association* association, T_ASC_PresentationContextID context,
                                T_DIMSE_C_MoveRQ& request) {
    {
        std::lock_guard lock(mutex_);
        // Stored before any scripted cut, so tests can read the move destination even when the
        // move is aborted.
        moveDestination_ = request.MoveDestination;
    }
    // A count of 0 lets the script abort or go silent before the first move response.
    if (cutShort(association, 0))
        return;
    T_DIMSE_C_MoveRSP response{};
    response.MessageIDBeingRespondedTo = request.MessageID;
    OFStandard::strlcpy(response.AffectedSOPClassUID, request.AffectedSOPClassUID,
                        sizeof response.AffectedSOPClassUID);
    response.opts = O_MOVE_AFFECTEDSOPCLASSUID;
    response.DataSetType = DIMSE_DATASET_NULL;
    Uint16 finalStatus = script_.moveStatus;
    for (int pending = 0; pending < script_.movePending; ++pending) {
        if (pauseAndCheckCancel(association, context, request.MessageID)) {
            finalStatus = STATUS_MOVE_Cancel_SubOperationsTerminatedDueToCancelIndication;
            break;
        }
        response.DimseStatus = STATUS_Pending;
        if (DIMSE_sendMoveResponse(association, context, &request, &response, nullptr, nullptr)
                .bad()) {
            cutAssociation_ = true;
            return;
        }
        ++pendingSent_;
    }
    // When set, the final response also flags the completed and warning counts, which stay 0 from
    // the zero-initialised response.
    if (script_.moveFailedCount) {
        response.opts |= O_MOVE_NUMBEROFFAILEDSUBOPERATIONS |
                         O_MOVE_NUMBEROFCOMPLETEDSUBOPERATIONS |
                         O_MOVE_NUMBEROFWARNINGSUBOPERATIONS;
        response.NumberOfFailedSubOperations = *script_.moveFailedCount;
    }
    response.DimseStatus = finalStatus;
    DIMSE_sendMoveResponse(association, context, &request, &response, nullptr, nullptr);
}

bool ScriptedArchive::pauseAndCheckCancel(T_ASC_Association* association,
                                          T_ASC_PresentationContextID context, DIC_US messageId) {
    // The gap runs before every check, so it slows each pending response even when no cancel
    // comes.
    if (script_.responseGap.count() > 0)
        std::this_thread::sleep_for(script_.responseGap);
    // A poll with zero timeout, so the loop reads only when the requestor has already sent
    // something.
    if (!ASC_dataWaiting(association, 0))
        return false;
    const OFCondition condition = DIMSE_checkForCancelRQ(association, context, messageId);
    // With ignoreCancel the cancel is still noted, but the responses carry on.
    if (condition.good()) {
        cancelReceived_ = true;
        return !script_.ignoreCancel;
    }
    // A requestor abort stops the exchange and marks the association as cut, so no final response
    // is sent.
    if (condition == DUL_PEERABORTEDASSOCIATION) {
        abortedByRequestor_ = true;
        cutAssociation_ = true;
        return true;
    }
    return false;
}

// Reads on without answering until the requestor aborts or goes, or the archive's wait ends;
// a C-CANCEL is noted and changes nothing.
void ScriptedArchive::keepSilent(T_ASC_Association* association) {
    // Polls in one-second receives until the deadline, so the silent phase lasts about
    // kWaitSeconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    while (std::chrono::steady_clock::now() < end) {
        T_DIMSE_Message message{};
        T_ASC_PresentationContextID context = 0;
        const OFCondition condition =
            DIMSE_receiveCommand(association, DIMSE_NONBLOCKING, 1, &context, &message, nullptr);
        if (condition.good() && message.CommandField == DIMSE_C_CANCEL_RQ) {
            cancelReceived_ = true;
            continue;
        }
        if (condition == DUL_PEERABORTEDASSOCIATION)
            abortedByRequestor_ = true;
        // A release, an abort, any other command or an error ends the silence. Only an empty poll
        // keeps waiting.
        if (condition != DIMSE_NODATAAVAILABLE)
            return;
    }
}

// Ends the exchange early when the script says so after `sent` pending responses.
bool ScriptedArchive::cutShort(T_ASC_Association* association, int sent) {
    // When both counts equal sent, the abort wins over going silent.
    if (sent == script_.abortAfterMatches) {
        ASC_abortAssociation(association);
        cutAssociation_ = true;
        return true;
    }
    if (sent == script_.silentAfterMatches) {
        keepSilent(association);
        cutAssociation_ = true;
        return true;
    }
    return false;
}

} // namespace fendra::test
