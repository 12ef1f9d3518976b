/*
 * Wraps the DCMTK association requestor for tests. The constructor creates the network and the
 * parameters, and propose adds contexts with odd IDs 1, 3, 5 and so on. connect requests the
 * association; echo, store and release then work on it. The destructor aborts unless released_,
 * and frees the parameters on their own only when no association exists, leaving them to
 * ASC_destroyAssociation otherwise. BackgroundEcho runs connect, echo and an optional release on
 * its own thread, which succeeded and release join first.
 */
#include "requestor.h"

#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dul.h>
#include <sys/socket.h>

namespace nimbre::test {
namespace {

// Reaches the protected getSocket through a pointer to member formed in a derived class, where
// access is allowed. It is never instantiated.
struct SocketOf : DcmTransportConnection {
    static DcmNativeSocketType get(DcmTransportConnection& connection) {
        return (connection.*(&SocketOf::getSocket))();
    }
};

} // namespace

Requestor::Requestor() {
    // Requestor role, no listening port, 30 s timeout.
    ASC_initializeNetwork(NET_REQUESTOR, 0, 30, &net_);
    ASC_createAssociationParameters(&params_, ASC_DEFAULTMAXPDU);
}

Requestor::~Requestor() {
    if (assoc_) {
        if (!released_)
            ASC_abortAssociation(assoc_);
        ASC_destroyAssociation(&assoc_);
    } else if (params_) {
        ASC_destroyAssociationParameters(&params_);
    }
    ASC_dropNetwork(&net_);
}

void Requestor::propose(const std::string& abstractSyntax,
                        const std::vector<std::string>& syntaxes) {
    std::vector<const char*> list;
    for (const std::string& s : syntaxes)
        list.push_back(s.c_str());
    ASC_addPresentationContext(params_, static_cast<T_ASC_PresentationContextID>(nextContextId_),
                               abstractSyntax.c_str(), list.data(), static_cast<int>(list.size()));
    nextContextId_ += 2;
}

OFCondition Requestor::connect(int port, const std::string& calledAe,
                               const std::string& applicationContext) {
    ASC_setAPTitles(params_, "KORVA-TEST", calledAe.c_str(), nullptr);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    ASC_setPresentationAddresses(params_, "localhost", address.c_str());
    // Written straight into the DUL parameters, so a test can propose any application context;
    // strlcpy cuts it to the field size.
    OFStandard::strlcpy(params_->DULparams.applicationContextName, applicationContext.c_str(),
                        sizeof params_->DULparams.applicationContextName);
    OFCondition cond = ASC_requestAssociation(net_, params_, &assoc_);
    released_ = cond.bad(); // nothing to abort after a rejection or a failed connection
    return cond;
}

std::string Requestor::acceptedSyntax(const std::string& abstractSyntax) const {
    // Reads the negotiated results in the parameters. It returns the first accepted context with
    // this abstract syntax, or empty before connect or when every one was refused.
    for (int i = 0; i < ASC_countPresentationContexts(params_); ++i) {
        T_ASC_PresentationContext pc;
        ASC_getPresentationContext(params_, i, &pc);
        if (abstractSyntax == pc.abstractSyntax && pc.resultReason == ASC_P_ACCEPTANCE)
            return pc.acceptedTransferSyntax;
    }
    return {};
}

T_ASC_RejectParameters Requestor::rejection() const {
    T_ASC_RejectParameters rej{};
    ASC_getRejectParameters(params_, &rej);
    return rej;
}

OFCondition Requestor::echo() {
    DIC_US status = 0;
    DcmDataset* detail = nullptr;
    // Uses fixed message ID 1 and blocks. The response status is dropped; only the condition is
    // returned.
    OFCondition cond = DIMSE_echoUser(assoc_, 1, DIMSE_BLOCKING, 0, &status, &detail);
    delete detail;
    return cond;
}

int Requestor::socket() const {
    DcmTransportConnection* c = DUL_getTransportConnection(assoc_->DULassociation);
    // Needs an association; returns -1 when it has no transport connection.
    return c ? SocketOf::get(*c) : -1;
}

void Requestor::storeProgress(void* data, T_DIMSE_StoreProgress* progress, T_DIMSE_C_StoreRQ*) {
    auto* self = static_cast<Requestor*>(data);
    // Shuts the socket down in both directions once progress reaches the threshold. Resetting to 0
    // makes the cut happen once, so the blocking store then fails.
    if (self->cutAfterBytes_ > 0 && progress->progressBytes >= self->cutAfterBytes_) {
        ::shutdown(self->socket(), SHUT_RDWR);
        self->cutAfterBytes_ = 0;
    }
}

OFCondition Requestor::store(DcmDataset& dataset, const std::string& sopClass,
                             const std::string& sopInstance, Uint16& status, long cutAfterBytes) {
    T_ASC_PresentationContextID presId =
        ASC_findAcceptedPresentationContextID(assoc_, sopClass.c_str());
    // ID 0 means no accepted context for this SOP class.
    if (presId == 0)
        return DIMSE_NOVALIDPRESENTATIONCONTEXTID;
    T_DIMSE_C_StoreRQ req{};
    req.MessageID = assoc_->nextMsgID++;
    OFStandard::strlcpy(req.AffectedSOPClassUID, sopClass.c_str(), sizeof req.AffectedSOPClassUID);
    OFStandard::strlcpy(req.AffectedSOPInstanceUID, sopInstance.c_str(),
                        sizeof req.AffectedSOPInstanceUID);
    req.DataSetType = DIMSE_DATASET_PRESENT;
    req.Priority = DIMSE_PRIORITY_MEDIUM;
    T_DIMSE_C_StoreRSP rsp{};
    DcmDataset* detail = nullptr;
    // Kept in the member because the static callback reaches this object only through the `this`
    // passed as its data.
    cutAfterBytes_ = cutAfterBytes;
    OFCondition cond = DIMSE_storeUser(assoc_, presId, &req, nullptr, &dataset, storeProgress, this,
                                       DIMSE_BLOCKING, 0, &rsp, &detail);
    delete detail;
    // Copied even when cond is bad, so callers should judge status only with a good cond.
    status = rsp.DimseStatus;
    return cond;
}

OFCondition Requestor::release() {
    OFCondition cond = ASC_releaseAssociation(assoc_);
    // Set only on a confirmed release; otherwise the destructor still aborts.
    released_ = cond.good();
    return cond;
}

BackgroundEcho::BackgroundEcho(int port, Then then) {
    requestor_.propose("1.2.840.10008.1.1", {"1.2.840.10008.1.2.1"});
    // requestor_ is declared before thread_, so it is built before the thread uses it. succeeded_
    // is written only there and read only after a join.
    thread_ = std::thread([this, port, then] {
        succeeded_ = requestor_.connect(port).good() && requestor_.echo().good() &&
                     (then == Then::StayOpen || requestor_.release().good());
    });
}

BackgroundEcho::~BackgroundEcho() {
    if (thread_.joinable())
        thread_.join();
}

bool BackgroundEcho::succeeded() {
    if (thread_.joinable())
        thread_.join();
    return succeeded_;
}

OFCondition BackgroundEcho::release() {
    // Joins first, so the thread's connect and echo are done before this release runs on the test
    // thread.
    succeeded();
    return requestor_.release();
}

} // namespace nimbre::test
