/*
 * Runs a DICOM storage acceptor for tests on a thread of its own. The constructor sets the port,
 * the title and the verification and CT storage contexts, then opens the port, and starts the
 * accept thread only if that worked. The destructor sets the stop flag and joins the thread; the
 * non-blocking accept loop reads that flag after each one-second connection timeout.
 */
#include "status_peer.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

namespace korva::ostrel::test {

StatusPeer::StatusPeer(int port, const char* aeTitle) {
    setPort(static_cast<Uint16>(port));
    setAETitle(aeTitle);
    const OFList<OFString> syntaxes = {UID_LittleEndianExplicitTransferSyntax,
                                       UID_LittleEndianImplicitTransferSyntax};
    addPresentationContext(UID_VerificationSOPClass, syntaxes);
    addPresentationContext(UID_CTImageStorage, syntaxes);
    // Polls for connections once a second, so that the destructor can stop it.
    setConnectionBlockingMode(DUL_NOBLOCK);
    setConnectionTimeout(1);
    listening_ = openListenPort().good();
    if (listening_)
        acceptor_ = std::thread([this] { acceptAssociations(); });
}

StatusPeer::~StatusPeer() {
    stopping_ = true;
    if (acceptor_.joinable())
        acceptor_.join();
}

OFCondition StatusPeer::handleIncomingCommand(T_DIMSE_Message* message,
                                              const DcmPresentationContextInfo& context) {
    if (message->CommandField != DIMSE_C_STORE_RQ)
        return DcmSCP::handleIncomingCommand(message, context);
    DcmDataset* dataSet = nullptr;
    const OFCondition condition =
        handleSTORERequest(message->msg.CStoreRQ, context.presentationContextID, dataSet);
    // The received data set is not kept; delete on a null pointer does nothing.
    delete dataSet;
    return condition;
}

Uint16 StatusPeer::checkSTORERequest(T_DIMSE_C_StoreRQ&, DcmDataset* dataSet) {
    // A null data set, or one without pixel data, gets the same status but is not counted.
    if (dataSet && dataSet->tagExists(DCM_PixelData))
        ++storesReceived_;
    return storeStatus_;
}

} // namespace korva::ostrel::test
