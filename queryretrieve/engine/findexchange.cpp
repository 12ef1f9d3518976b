// The C-FIND exchange: one request, every pending identifier handed on in arrival order, a
// final status that must be a success for the list to count as complete.
#include "queryretrieve/engine/enginelog.h"
#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/engine/exchanges.h"

#include <dcmtk/dcmnet/diutil.h>

#include <memory>

namespace fendra::engine {

namespace {

// Follows the responses until the final one; `final` then holds it.
OFCondition followResponses(T_ASC_Association* association, T_ASC_PresentationContextID context,
                            DIC_US messageId, const ResponseHandler& onResponse,
                            T_DIMSE_C_FindRSP& final, std::unique_ptr<DcmDataset>& statusDetail) {
    for (;;) {
        T_DIMSE_Message message{};
        DcmDataset* detail = nullptr;
        // Each response's status detail replaces the one before and frees it, so only the last
        // response's detail reaches the caller. The reset comes before the condition check, so a
        // detail received with a failing response is still kept.
        OFCondition condition = receiveResponse(association, context, messageId, message, &detail);
        statusDetail.reset(detail);
        if (condition.bad())
            return condition;
        if (message.CommandField != DIMSE_C_FIND_RSP)
            return unexpectedResponse();
        // The response is copied into `final` before its message ID is checked. A mismatch ends
        // the exchange with a failure.
        final = message.msg.CFindRSP;
        if (final.MessageIDBeingRespondedTo != messageId)
            return unexpectedResponse();
        std::unique_ptr<DcmDataset> identifier;
        // The data set is read even from a final response, so that nothing is left unread on the
        // association. It is read with the data set's own presentation context and the same DIMSE
        // time-out as the command.
        if (final.DataSetType != DIMSE_DATASET_NULL) {
            DcmDataset* received = nullptr;
            T_ASC_PresentationContextID dataContext = context;
            condition = DIMSE_receiveDataSetInMemory(association, DIMSE_NONBLOCKING,
                                                     settings().timeouts.dimseSeconds, &dataContext,
                                                     &received, nullptr, nullptr);
            identifier.reset(received);
            if (condition.bad())
                return condition;
        }
        // The loop ends on the first status that is not pending, before the handler is called. An
        // identifier carried by the final response is therefore dropped, never handed on.
        if (!DICOM_PENDING_STATUS(final.DimseStatus))
            return EC_Normal;
        // A pending response without a data set gives the handler nothing.
        if (identifier && onResponse)
            onResponse(*identifier);
    }
}

} // namespace

OFCondition runFindExchange(T_ASC_Association* association, DcmDataset& identifier,
                            const ResponseHandler& onResponse) {
    const char* model = findModel();
    const T_ASC_PresentationContextID context =
        ASC_findAcceptedPresentationContextID(association, model);
    // The association was negotiated without the find model, so no request can go out.
    if (context == 0) {
        errorLine("No presentation context");
        return DIMSE_NOVALIDPRESENTATIONCONTEXTID;
    }
    T_DIMSE_Message message{};
    message.CommandField = DIMSE_C_FIND_RQ;
    T_DIMSE_C_FindRQ& request = message.msg.CFindRQ;
    // Each request takes the association's next message ID; responses are matched against it.
    request.MessageID = association->nextMsgID++;
    OFStandard::strlcpy(request.AffectedSOPClassUID, model, sizeof request.AffectedSOPClassUID);
    request.Priority = DIMSE_PRIORITY_LOW;
    request.DataSetType = DIMSE_DATASET_PRESENT;

    if (settings().verbose) {
        trace("Find SCU RQ: MsgID %d", request.MessageID);
        printOut("Request:\n");
        printDataset(identifier);
        printOut("--------\n");
    }

    T_DIMSE_C_FindRSP response{};
    std::unique_ptr<DcmDataset> statusDetail;
    OFCondition condition = DIMSE_sendMessageUsingMemoryData(
        association, context, &message, nullptr, &identifier, nullptr, nullptr);
    if (condition.good())
        condition = followResponses(association, context, request.MessageID, onResponse, response,
                                    statusDetail);

    // On failure, the error line goes to the error stream, but the query keys are printed on the
    // output stream. In verbose mode the whole final response is dumped. Otherwise only a status
    // other than success is shown, which includes warnings.
    if (condition.bad()) {
        errorLine("Find Failed, query keys:");
        printDataset(identifier);
        errorReport(condition);
    } else if (settings().verbose) {
        OFString summary;
        DIMSE_dumpMessage(summary, response, DIMSE_INCOMING);
        printOutText(std::string(summary.c_str()) + "\n");
    } else if (response.DimseStatus != STATUS_Success) {
        printOut("Response: %s\n", DU_cfindStatusString(response.DimseStatus));
    }
    // The status detail is printed whatever the outcome and whatever the verbose switch.
    if (statusDetail) {
        printOut("  Status Detail:\n");
        printDataset(*statusDetail);
    }
    // A transport or protocol failure is returned as it is. Only a completed exchange has its
    // final status judged against the cancellation state.
    if (condition.bad())
        return condition;
    // A refusal or failure at the end: what arrived before it is not the whole answer.
    return judgeFinalStatusAfterCancel("C-FIND", response.DimseStatus,
                                       DU_cfindStatusString(response.DimseStatus));
}

} // namespace fendra::engine
