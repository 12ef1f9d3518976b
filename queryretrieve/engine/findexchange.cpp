// The C-FIND exchange: one request, every pending identifier handed on in arrival order.
#include "queryretrieve/engine/enginelog.h"
#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/engine/exchanges.h"

#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/dimse.h>

#include <memory>

namespace fendra::engine {

namespace {

void onFindResponse(void* callbackData, T_DIMSE_C_FindRQ*, int, T_DIMSE_C_FindRSP*,
                    DcmDataset* identifier) {
    const auto* handler = static_cast<const ResponseHandler*>(callbackData);
    if (identifier && *handler)
        (*handler)(*identifier);
}

} // namespace

OFCondition runFindExchange(T_ASC_Association* association, DcmDataset& identifier,
                            const ResponseHandler& onResponse) {
    const char* model = findModel();
    const T_ASC_PresentationContextID context =
        ASC_findAcceptedPresentationContextID(association, model);
    if (context == 0) {
        errorLine("No presentation context");
        return DIMSE_NOVALIDPRESENTATIONCONTEXTID;
    }
    T_DIMSE_C_FindRQ request{};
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
    DcmDataset* statusDetailRaw = nullptr;
    int responseCount = 0;
    // Non-blocking with a time-out, so an archive that stops answering cannot hang us.
    const OFCondition condition = DIMSE_findUser(
        association, context, &request, &identifier, responseCount, onFindResponse,
        const_cast<ResponseHandler*>(&onResponse), DIMSE_NONBLOCKING,
        settings().timeouts.dimseSeconds, &response, &statusDetailRaw);
    const std::unique_ptr<DcmDataset> statusDetail(statusDetailRaw);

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
    if (statusDetail) {
        printOut("  Status Detail:\n");
        printDataset(*statusDetail);
    }
    return condition;
}

} // namespace fendra::engine
