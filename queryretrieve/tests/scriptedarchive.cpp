#include "scriptedarchive.h"

#include "korva_test_support.h"

#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

#include <cstring>

namespace fendra::test {

namespace {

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
    response.DataSetType = match ? DIMSE_DATASET_PRESENT : DIMSE_DATASET_NULL;
    return DIMSE_sendFindResponse(association, context, request, &response, match, nullptr);
}

// Reads on without answering until the requestor aborts or goes, or the archive's wait ends.
void keepSilent(T_ASC_Association* association) {
    T_DIMSE_Message message{};
    T_ASC_PresentationContextID context = 0;
    DIMSE_receiveCommand(association, DIMSE_NONBLOCKING, kWaitSeconds, &context, &message, nullptr);
}

} // namespace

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

ScriptedArchive::~ScriptedArchive() {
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

std::unique_ptr<DcmDataset> ScriptedArchive::lastIdentifier() const {
    std::lock_guard lock(mutex_);
    return lastIdentifier_ ? std::make_unique<DcmDataset>(*lastIdentifier_) : nullptr;
}

void ScriptedArchive::serve(T_ASC_Network* network) {
    for (int i = 0; i < script_.associations; ++i) {
        T_ASC_Association* association = nullptr;
        const OFCondition condition =
            ASC_receiveAssociation(network, &association, ASC_DEFAULTMAXPDU, nullptr, nullptr,
                                   OFFalse, DUL_NOBLOCK, kWaitSeconds);
        if (condition.good())
            serveAssociation(association);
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
        implementationClassUid_ = association->params->theirImplementationClassUID;
        implementationVersionName_ = association->params->theirImplementationVersionName;
    }
    if (script_.reject) {
        T_ASC_RejectParameters reject = {ASC_RESULT_REJECTEDPERMANENT, ASC_SOURCE_SERVICEUSER,
                                         ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED};
        ASC_rejectAssociation(association, &reject);
        return;
    }
    std::vector<const char*> models;
    for (const std::string& model : script_.acceptedModels)
        models.push_back(model.c_str());
    const char* syntaxes[] = {UID_LittleEndianExplicitTransferSyntax,
                              UID_LittleEndianImplicitTransferSyntax};
    if (models.empty())
        models.push_back(UID_VerificationSOPClass); // never proposed: every context refused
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
        if (condition.bad())
            return;
        DcmDataset* received = nullptr;
        if (DIMSE_receiveDataSetInMemory(association, DIMSE_NONBLOCKING, kWaitSeconds, &context,
                                         &received, nullptr, nullptr)
                .bad())
            return;
        {
            std::lock_guard lock(mutex_);
            lastIdentifier_.reset(received);
        }
        if (message.CommandField == DIMSE_C_FIND_RQ) {
            T_DIMSE_C_FindRQ& request = message.msg.CFindRQ;
            for (int sent = 0;; ++sent) {
                if (cutShort(association, sent))
                    return;
                if (sent == static_cast<int>(script_.matches.size()))
                    break;
                if (sendFindResponse(association, context, &request, STATUS_Pending,
                                     &script_.matches[sent])
                        .bad())
                    return;
            }
            sendFindResponse(association, context, &request, STATUS_Success, nullptr);
        } else if (message.CommandField == DIMSE_C_MOVE_RQ) {
            T_DIMSE_C_MoveRQ& request = message.msg.CMoveRQ;
            {
                std::lock_guard lock(mutex_);
                moveDestination_ = request.MoveDestination;
            }
            if (cutShort(association, 0))
                return;
            T_DIMSE_C_MoveRSP response{};
            response.MessageIDBeingRespondedTo = request.MessageID;
            OFStandard::strlcpy(response.AffectedSOPClassUID, request.AffectedSOPClassUID,
                                sizeof response.AffectedSOPClassUID);
            response.opts = O_MOVE_AFFECTEDSOPCLASSUID;
            if (script_.moveFailedCount) {
                response.opts |= O_MOVE_NUMBEROFFAILEDSUBOPERATIONS |
                                 O_MOVE_NUMBEROFCOMPLETEDSUBOPERATIONS |
                                 O_MOVE_NUMBEROFWARNINGSUBOPERATIONS;
                response.NumberOfFailedSubOperations = *script_.moveFailedCount;
            }
            response.DimseStatus = script_.moveStatus;
            response.DataSetType = DIMSE_DATASET_NULL;
            DIMSE_sendMoveResponse(association, context, &request, &response, nullptr, nullptr);
        } else {
            return;
        }
    }
}

// Ends the exchange early when the script says so after `sent` pending responses.
bool ScriptedArchive::cutShort(T_ASC_Association* association, int sent) {
    if (sent == script_.abortAfterMatches) {
        ASC_abortAssociation(association);
        return true;
    }
    if (sent == script_.silentAfterMatches) {
        keepSilent(association);
        return true;
    }
    return false;
}

} // namespace fendra::test
