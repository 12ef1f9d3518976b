// Waiting for the responses of a C-FIND or C-MOVE, with the user's cancellation in mind.
#include "queryretrieve/engine/cancellation.h"
#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/engine/exchanges.h"

#include <cstdio>

namespace fendra::engine {

namespace {

// Separate codes for the two cancel outcomes, so the resulting conditions tell apart whether the
// archive ended the operation after C-CANCEL.
const unsigned short kCancelledCode = 0x9f1;
const unsigned short kStoppedOnCancelCode = 0x9f2;

} // namespace

OFCondition cancelledCondition() {
    return makeDcmnetCondition(kCancelledCode, OF_error,
                               "Operation cancelled: the archive did not end it after C-CANCEL");
}

OFCondition stoppedOnCancelCondition() {
    return makeDcmnetCondition(kStoppedOnCancelCode, OF_error,
                               "Operation cancelled: the archive ended it after C-CANCEL");
}

OFCondition unexpectedResponse() {
    return makeDcmnetCondition(DIMSEC_UNEXPECTEDRESPONSE, OF_error, "DIMSE: Unexpected Response");
}

OFCondition receiveResponse(T_ASC_Association* association, T_ASC_PresentationContextID context,
                            DIC_US messageId, T_DIMSE_Message& response,
                            DcmDataset** statusDetail) {
    // Loops until a command arrives, a receive error occurs, or the cancellation grace runs out.
    // Only a no-data result during a cancellation repeats the wait.
    Cancellation& cancel = cancellation();
    for (;;) {
        if (cancel.requested() && !cancel.cancelSent()) {
            // C-CANCEL is sent at most once. It is marked as sent before its result is checked, so
            // a failed send is not retried and its error ends the wait.
            const OFCondition sent = DIMSE_sendCancelRequest(association, context, messageId);
            cancel.markCancelSent();
            if (sent.bad())
                return sent;
        }
        if (cancel.graceOver())
            return cancelledCondition();
        T_ASC_PresentationContextID received = 0;
        // Cleared before each receive so that fields from an earlier attempt cannot remain in the
        // returned response.
        response = T_DIMSE_Message{};
        cancel.setWaitingForCommand(true);
        const OFCondition condition =
            DIMSE_receiveCommand(association, DIMSE_NONBLOCKING, settings().timeouts.dimseSeconds,
                                 &received, &response, statusDetail);
        cancel.setWaitingForCommand(false);
        // A wait cut short by the cancellation: send C-CANCEL, or give up after the grace.
        if (condition == DIMSE_NODATAAVAILABLE && cancel.requested())
            continue;
        return condition;
    }
}

OFCondition judgeFinalStatus(const char* service, Uint16 status, const char* statusText) {
    // Success and warning statuses both count as normal completion. Any other status becomes an
    // error whose text is cut to 159 characters.
    if (DICOM_SUCCESS_STATUS(status) || DICOM_WARNING_STATUS(status))
        return EC_Normal;
    char text[160];
    std::snprintf(text, sizeof text, "%s: final status 0x%04x (%s)", service, status, statusText);
    return makeDcmnetCondition(DIMSEC_UNEXPECTEDRESPONSE, OF_error, text);
}

OFCondition judgeFinalStatusAfterCancel(const char* service, Uint16 status, const char* text) {
    // The cancel status is reported as a stop on cancel only when this engine has sent C-CANCEL.
    // Otherwise it is judged like any other final status.
    if (cancellation().cancelSent() &&
        status == STATUS_FIND_Cancel_MatchingTerminatedDueToCancelRequest)
        return stoppedOnCancelCondition();
    return judgeFinalStatus(service, status, text);
}

} // namespace fendra::engine
