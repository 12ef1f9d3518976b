// The C-MOVE exchange. The archive sends the images to the destination on its own association;
// the outcome is a failure when sub-operations failed or the final status is not a success.
#include "queryretrieve/engine/enginelog.h"
#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/engine/exchanges.h"

#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/dimse.h>

#include <memory>

namespace fendra::engine {

namespace {

void onMoveResponse(void*, T_DIMSE_C_MoveRQ*, int responseCount, T_DIMSE_C_MoveRSP* response) {
    if (!settings().verbose)
        return;
    printOut("Move Response %d:\n", responseCount);
    OFString summary;
    DIMSE_dumpMessage(summary, *response, DIMSE_INCOMING);
    printOutText(std::string(summary.c_str()) + "\n");
}

// A finished exchange can still mean the images did not arrive.
OFCondition judgeFinalResponse(const T_DIMSE_C_MoveRSP& response) {
    if ((response.opts & O_MOVE_NUMBEROFFAILEDSUBOPERATIONS) &&
        response.NumberOfFailedSubOperations != 0) {
        const std::string text = "C-MOVE: " +
                                 std::to_string(response.NumberOfFailedSubOperations) +
                                 " sub-operations failed";
        return makeDcmnetCondition(DIMSEC_UNEXPECTEDRESPONSE, OF_error, text.c_str());
    }
    const Uint16 status = response.DimseStatus;
    if (DICOM_SUCCESS_STATUS(status) || DICOM_WARNING_STATUS(status))
        return EC_Normal;
    char text[128];
    std::snprintf(text, sizeof text, "C-MOVE: final status 0x%04x (%s)", status,
                  DU_cmoveStatusString(status));
    return makeDcmnetCondition(DIMSEC_UNEXPECTEDRESPONSE, OF_error, text);
}

} // namespace

OFCondition runMoveExchange(T_ASC_Association* association, DcmDataset& identifier,
                            const std::string& destinationAE) {
    const char* model = moveModel();
    const DIC_US messageId = association->nextMsgID++;
    const T_ASC_PresentationContextID context =
        ASC_findAcceptedPresentationContextID(association, model);
    if (context == 0) {
        const std::string text = std::string("No Presentation Context for: ") + model;
        return makeDcmnetCondition(DIMSEC_NOVALIDPRESENTATIONCONTEXTID, OF_error, text.c_str());
    }
    T_DIMSE_C_MoveRQ request{};
    request.MessageID = messageId;
    OFStandard::strlcpy(request.AffectedSOPClassUID, model, sizeof request.AffectedSOPClassUID);
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    request.DataSetType = DIMSE_DATASET_PRESENT;
    OFStandard::strlcpy(request.MoveDestination, destinationAE.c_str(),
                        sizeof request.MoveDestination);

    if (settings().verbose) {
        printOut("Move SCU RQ: MsgID %d\n", messageId);
        printOut("Request:\n");
        printDataset(identifier);
        printOut("--------\n");
    }

    T_DIMSE_C_MoveRSP response{};
    DcmDataset* statusDetailRaw = nullptr;
    DcmDataset* responseIdentifiersRaw = nullptr;
    const OFCondition condition = DIMSE_moveUser(
        association, context, &request, &identifier, onMoveResponse, nullptr, DIMSE_NONBLOCKING,
        settings().timeouts.dimseSeconds, nullptr, nullptr, nullptr, &response, &statusDetailRaw,
        &responseIdentifiersRaw);
    const std::unique_ptr<DcmDataset> statusDetail(statusDetailRaw);
    const std::unique_ptr<DcmDataset> responseIdentifiers(responseIdentifiersRaw);

    if (condition.bad()) {
        errorLine("Move Failed:");
        errorReport(condition);
    } else if (settings().verbose) {
        OFString summary;
        DIMSE_dumpMessage(summary, response, DIMSE_INCOMING);
        printOutText(std::string(summary.c_str()) + "\n");
        if (responseIdentifiers) {
            printOut("Response Identifiers:\n");
            printDataset(*responseIdentifiers);
        }
    }
    if (statusDetail) {
        printOut("  Status Detail:\n");
        printDataset(*statusDetail);
    }
    return condition.good() ? judgeFinalResponse(response) : condition;
}

} // namespace fendra::engine
