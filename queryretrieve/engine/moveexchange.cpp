// The C-MOVE exchange. The archive sends the images to the destination on its own association;
// the outcome is a failure when sub-operations failed or the final status is not a success.
#include "queryretrieve/engine/enginelog.h"
#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/engine/exchanges.h"

#include <dcmtk/dcmnet/diutil.h>

#include <memory>

namespace fendra::engine {

namespace {

// Dumps one pending C-MOVE response, numbered from 1 in arrival order, only in verbose mode.
void printPendingResponse(int responseCount, T_DIMSE_C_MoveRSP& response) {
    if (!settings().verbose)
        return;
    printOut("Move Response %d:\n", responseCount);
    OFString summary;
    DIMSE_dumpMessage(summary, response, DIMSE_INCOMING);
    printOutText(std::string(summary.c_str()) + "\n");
}

// The last response of the exchange, with its status detail and response identifiers. Both data
// sets are owned here and freed with it.
struct FinalMoveResponse {
    T_DIMSE_C_MoveRSP response{};
    std::unique_ptr<DcmDataset> statusDetail;
    std::unique_ptr<DcmDataset> identifiers;
};

// Follows the pending responses until the final one.
OFCondition followResponses(T_ASC_Association* association, T_ASC_PresentationContextID context,
                            DIC_US messageId, FinalMoveResponse& final) {
    // `count` rises with every response received. Only pending ones are printed, so the final
    // response's number is never shown.
    for (int count = 1;; ++count) {
        T_DIMSE_Message message{};
        DcmDataset* detail = nullptr;
        OFCondition condition = receiveResponse(association, context, messageId, message, &detail);
        // Each response's detail replaces and frees the previous one. It is stored before the
        // condition check, so a detail that came with a failure is still printed by the caller.
        final.statusDetail.reset(detail);
        if (condition.bad())
            return condition;
        if (message.CommandField != DIMSE_C_MOVE_RSP)
            return unexpectedResponse();
        final.response = message.msg.CMoveRSP;
        if (final.response.MessageIDBeingRespondedTo != messageId)
            return unexpectedResponse();
        // Identifiers of earlier pending responses are dropped, so only those of the final
        // response remain.
        final.identifiers.reset();
        if (final.response.DataSetType != DIMSE_DATASET_NULL) {
            DcmDataset* received = nullptr;
            T_ASC_PresentationContextID dataContext = context;
            condition = DIMSE_receiveDataSetInMemory(association, DIMSE_NONBLOCKING,
                                                     settings().timeouts.dimseSeconds, &dataContext,
                                                     &received, nullptr, nullptr);
            final.identifiers.reset(received);
            if (condition.bad())
                return condition;
        }
        // Ends on the first status that is not pending. That final response is not passed to
        // printPendingResponse but is dumped by runMoveExchange.
        if (!DICOM_PENDING_STATUS(final.response.DimseStatus))
            return EC_Normal;
        printPendingResponse(count, final.response);
    }
}

// A finished exchange can still mean the images did not arrive.
OFCondition judgeFinalResponse(const T_DIMSE_C_MoveRSP& response) {
    // The failed count is read only when the response marks the field as present. For example, a
    // success status that reports 2 failed sub-operations becomes a failure with "C-MOVE: 2
    // sub-operations failed". This check comes before the status is judged against the
    // cancellation state.
    if ((response.opts & O_MOVE_NUMBEROFFAILEDSUBOPERATIONS) &&
        response.NumberOfFailedSubOperations != 0) {
        const std::string text = "C-MOVE: " + std::to_string(response.NumberOfFailedSubOperations) +
                                 " sub-operations failed";
        return makeDcmnetCondition(DIMSEC_UNEXPECTEDRESPONSE, OF_error, text.c_str());
    }
    return judgeFinalStatusAfterCancel("C-MOVE", response.DimseStatus,
                                       DU_cmoveStatusString(response.DimseStatus));
}

} // namespace

OFCondition runMoveExchange(T_ASC_Association* association, DcmDataset& identifier,
                            const std::string& destinationAE) {
    const char* model = moveModel();
    // The message ID is drawn from the association's counter before the context is looked up, so
    // the counter advances even when the move cannot be sent.
    const DIC_US messageId = association->nextMsgID++;
    const T_ASC_PresentationContextID context =
        ASC_findAcceptedPresentationContextID(association, model);
    // Unlike the find path, no error line is written here. The returned condition carries the move
    // model's UID in its text.
    if (context == 0) {
        const std::string text = std::string("No Presentation Context for: ") + model;
        return makeDcmnetCondition(DIMSEC_NOVALIDPRESENTATIONCONTEXTID, OF_error, text.c_str());
    }
    T_DIMSE_Message message{};
    message.CommandField = DIMSE_C_MOVE_RQ;
    T_DIMSE_C_MoveRQ& request = message.msg.CMoveRQ;
    request.MessageID = messageId;
    OFStandard::strlcpy(request.AffectedSOPClassUID, model, sizeof request.AffectedSOPClassUID);
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    request.DataSetType = DIMSE_DATASET_PRESENT;
    // strlcpy cuts a destination AE title that is longer than the field and always terminates it.
    OFStandard::strlcpy(request.MoveDestination, destinationAE.c_str(),
                        sizeof request.MoveDestination);

    if (settings().verbose) {
        printOut("Move SCU RQ: MsgID %d\n", messageId);
        printOut("Request:\n");
        printDataset(identifier);
        printOut("--------\n");
    }

    FinalMoveResponse final;
    OFCondition condition = DIMSE_sendMessageUsingMemoryData(
        association, context, &message, nullptr, &identifier, nullptr, nullptr);
    if (condition.good())
        condition = followResponses(association, context, messageId, final);

    // A failure is reported on the error stream. In verbose mode a good exchange dumps the final
    // response and any response identifiers.
    if (condition.bad()) {
        errorLine("Move Failed:");
        errorReport(condition);
    } else if (settings().verbose) {
        OFString summary;
        DIMSE_dumpMessage(summary, final.response, DIMSE_INCOMING);
        printOutText(std::string(summary.c_str()) + "\n");
        if (final.identifiers) {
            printOut("Response Identifiers:\n");
            printDataset(*final.identifiers);
        }
    }
    if (final.statusDetail) {
        printOut("  Status Detail:\n");
        printDataset(*final.statusDetail);
    }
    // Only a completed exchange goes on to the sub-operation and status checks. An earlier failure
    // is returned unchanged.
    return condition.good() ? judgeFinalResponse(final.response) : condition;
}

} // namespace fendra::engine
