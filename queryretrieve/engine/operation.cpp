/*
 * Runs one query or move from start to end. It sets up the toolkit log route and a network with
 * the no-delay transport. It then builds the association parameters with their presentation
 * contexts, requests the association, runs one exchange, and releases or aborts. Holder classes
 * drop the network and destroy the parameters and association on every return path, in the reverse
 * order of their making. The parameters pass to the association as soon as the request made one.
 * The result is true only when the exchange succeeded and the release worked.
 */
#include "queryretrieve/engine/operation.h"

#include "implementationidentity.h"
#include "queryretrieve/engine/enginelog.h"
#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/engine/exchanges.h"
#include "queryretrieve/engine/nodelaytransport.h"
#include "queryretrieve/engine/toolkitlogroute.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/dul.h>

#include <clocale>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace fendra::engine {

namespace {

// The largest PDU the engine offers to receive, given when the association parameters are created.
const int kMaxReceivePdu = 16384;

// Writes a header line to the output stream with the weekday, month name, two-digit day,
// four-digit year, and hours and minutes in local time.
void writeRequestHeader() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Day and month names in English whatever the host's locale.
    static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    printOut("\n*** QnR REQUEST %s, %s %02d, %d  %02dh%02dmn\n", days[local.tm_wday],
             months[local.tm_mon], local.tm_mday, local.tm_year + 1900, local.tm_hour,
             local.tm_min);
}

std::string localHostName() {
    // One byte is kept back and the buffer is zeroed, so the name stays terminated even if
    // gethostname cuts it. A failed call gives "localhost".
    char name[129] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    return name;
}

OFCondition addPresentationContext(T_ASC_Parameters* params, T_ASC_PresentationContextID id,
                                   const char* abstractSyntax) {
    const char* syntaxes[3];
    // Explicit VR in the host's own byte order is offered first, then the other explicit syntax,
    // then implicit little endian as the last resort.
    if (gLocalByteOrder == EBO_LittleEndian) {
        syntaxes[0] = UID_LittleEndianExplicitTransferSyntax;
        syntaxes[1] = UID_BigEndianExplicitTransferSyntax;
    } else {
        syntaxes[0] = UID_BigEndianExplicitTransferSyntax;
        syntaxes[1] = UID_LittleEndianExplicitTransferSyntax;
    }
    syntaxes[2] = UID_LittleEndianImplicitTransferSyntax;
    return ASC_addPresentationContext(params, id, abstractSyntax, syntaxes, 3);
}

bool configureParameters(T_ASC_Parameters* params, const OperationRequest& request) {
    OFStandard::strlcpy(params->ourImplementationClassUID, korva::kImplementationClassUid,
                        sizeof params->ourImplementationClassUID);
    OFStandard::strlcpy(params->ourImplementationVersionName, korva::kImplementationVersionName,
                        sizeof params->ourImplementationVersionName);
    const bool move = request.kind == OperationKind::Move;
    // For moves the destination AE title is passed as the third title; queries pass null.
    ASC_setAPTitles(params, request.callingAE.c_str(), request.calledAE.c_str(),
                    move ? request.moveDestination.c_str() : nullptr);
    const std::string peerAddress = request.host + ":" + std::to_string(request.port);
    ASC_setPresentationAddresses(params, localHostName().c_str(), peerAddress.c_str());
    // Every association offers the find model on context 1. A move also offers the move model on
    // context 3, since presentation context IDs must be odd. A failure from either is reported and
    // stops the operation.
    OFCondition condition = addPresentationContext(params, 1, findModel());
    if (condition.good() && move)
        condition = addPresentationContext(params, 3, moveModel());
    if (condition.bad()) {
        errorReport(condition);
        return false;
    }
    return true;
}

// Dumps the parameters only in debug mode, under a trace title.
void dumpParameters(const char* title, T_ASC_Parameters* params, ASC_associateType direction) {
    if (!settings().debug)
        return;
    debugTrace("%s", title);
    OFString text;
    ASC_dumpParameters(text, params, direction);
    printOutText(std::string(text.c_str()) + "\n");
}

OFCondition runExchange(T_ASC_Association* association, const OperationRequest& request) {
    if (request.kind == OperationKind::Move)
        return runMoveExchange(association, *request.identifier, request.moveDestination);
    return runFindExchange(association, *request.identifier, request.onResponse);
}

// The toolkit's network, association parameters and association, each released once with
// the engine's trace and error lines, in the reverse order of their making.
class Network {
public:
    Network() = default;
    ~Network() {
        if (!network_)
            return;
        trace("QnR-SCU: Dropping Network");
        const OFCondition condition = ASC_dropNetwork(&network_);
        if (condition.bad()) {
            errorLine("QnR-SCU: Error Dropping Network:");
            errorReport(condition);
        }
    }
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;
    // Gives the toolkit's creating call the slot to fill. The destructor drops whatever was placed
    // there.
    T_ASC_Network** out() { return &network_; }
    T_ASC_Network* get() const { return network_; }

private:
    T_ASC_Network* network_ = nullptr;
};

// Parameters belong to the association once one was made of them.
class Parameters {
public:
    Parameters() = default;
    ~Parameters() {
        if (params_)
            ASC_destroyAssociationParameters(&params_);
    }
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;
    T_ASC_Parameters** out() { return &params_; }
    T_ASC_Parameters* get() const { return params_; }
    // Called once the association holds the parameters, so the destructor does not free them a
    // second time.
    void handOver() { params_ = nullptr; }

private:
    T_ASC_Parameters* params_ = nullptr;
};

class Association {
public:
    Association() = default;
    ~Association() {
        if (!association_)
            return;
        trace("QnR-SCU: Destroying association");
        const OFCondition condition = ASC_destroyAssociation(&association_);
        if (condition.bad()) {
            errorLine("QnR-SCU: Error Destroying association:");
            errorReport(condition);
        }
    }
    Association(const Association&) = delete;
    Association& operator=(const Association&) = delete;
    T_ASC_Association** out() { return &association_; }
    T_ASC_Association* get() const { return association_; }

private:
    T_ASC_Association* association_ = nullptr;
};

// Release after a normal exchange, abort otherwise. False when the outcome is a failure.
bool closeAssociation(T_ASC_Association* association, const OFCondition& exchange) {
    // An exchange the archive ended on C-CANCEL leaves a sound association behind.
    if (exchange.good() || exchange == stoppedOnCancelCondition()) {
        trace("Releasing Association");
        const OFCondition condition = ASC_releaseAssociation(association);
        if (condition.bad()) {
            errorLine("Association Release Failed:");
            errorReport(condition);
            return false;
        }
        return exchange.good();
    }
    // The peer has already ended the association, so no abort is sent.
    if (exchange == DUL_PEERABORTEDASSOCIATION) {
        trace("Peer Aborted Association");
        return false;
    }
    // A release request from the archive during an exchange is a protocol error, so the
    // association is aborted.
    if (exchange == DUL_PEERREQUESTEDRELEASE) {
        errorLine("Protocol Error: peer requested release (Aborting)");
    } else {
        errorLine("QnR-SCU: SCU Failed");
        errorReport(exchange);
    }
    trace("Aborting Association");
    const OFCondition condition = ASC_abortAssociation(association);
    if (condition.bad()) {
        errorLine("Association Abort Failed:");
        errorReport(condition);
    }
    return false;
}

// The reject reason is written straight to the error stream and flushed, because the toolkit's
// text is not a single formatted line.
void writeRejection(T_ASC_Parameters* params) {
    T_ASC_RejectParameters reject{};
    ASC_getRejectParameters(params, &reject);
    errorLine("Association Rejected:");
    OFString text;
    ASC_printRejectParameters(text, &reject);
    std::fprintf(errStream(), "%s\n", text.c_str());
    std::fflush(errStream());
}

bool exchangeOnAssociation(T_ASC_Association* association, const OperationRequest& request) {
    dumpParameters("Association Parameters Negotiated:", association->params, ASC_ASSOC_AC);
    // With no accepted context nothing can be exchanged. The user is told through the message hook
    // if one is set, and the operation ends as a failure.
    if (ASC_countAcceptedPresentationContexts(association->params) == 0) {
        errorLine("No Acceptable Presentation Contexts");
        printOut("No Acceptable Presentation Contexts !\n");
        if (settings().showMessage)
            settings().showMessage("No Acceptable Presentation Contexts !", "QnR-SCU Message");
        return false;
    }
    trace("Association Accepted (MSPDV: %lu)",
          static_cast<unsigned long>(association->sendPDVLength));
    const OFCondition exchange = runExchange(association, request);
    if (exchange.bad())
        errorReport(exchange);
    return closeAssociation(association, exchange);
}

// Steps: create the parameters, configure them, set the connect time-out, then request the
// association without blocking, with the ACSE time-out.
bool associateAndExchange(T_ASC_Network* network, const OperationRequest& request) {
    Parameters params;
    OFCondition condition = ASC_createAssociationParameters(params.out(), kMaxReceivePdu);
    if (condition.bad()) {
        errorReport(condition);
        return false;
    }
    if (!configureParameters(params.get(), request))
        return false;
    dumpParameters("Request Parameters:", params.get(), ASC_ASSOC_RQ);
    trace("Requesting Association");
    // The toolkit reads this global connect time-out when the request opens its socket, so it has
    // to be set before the request.
    dcmConnectionTimeout.set(settings().timeouts.connectSeconds);
    Association association;
    // Not blocking, so that the wait for the archive's answer can be cancelled.
    condition = ASC_requestAssociation(network, params.get(), association.out(), nullptr, nullptr,
                                       DUL_NOBLOCK, settings().timeouts.acseSeconds);
    // A rejected request can still yield an association object that holds the parameters. Handing
    // them over here keeps them for writeRejection and lets the association's destructor free
    // them.
    if (association.get())
        params.handOver();
    if (condition.bad()) {
        if (condition == DUL_ASSOCIATIONREJECTED) {
            writeRejection(association.get()->params);
        } else {
            errorLine("Association Request Failed:");
            errorReport(condition);
        }
        return false;
    }
    return exchangeOnAssociation(association.get(), request);
}

} // namespace

// The header is written before debug switches verbose on. Because the settings are process-wide,
// verbose stays on after the operation ends.
bool runOperation(const OperationRequest& request) {
    EngineSettings& engine = settings();
    if (engine.verbose || engine.debug)
        writeRequestHeader();
    if (engine.debug)
        engine.verbose = true;
    trace("Connection to %s (AETitle = <%s>) as <%s> on port %d for a QnR operation",
          request.host.c_str(), request.calledAE.c_str(), request.callingAE.c_str(), request.port);
    // A request without query keys fails after its connection trace line, before any network is
    // made.
    if (!request.identifier)
        return false;

    // The log route is declared before the network, so it is destroyed after the network has been
    // dropped.
    const ToolkitLogRoute toolkitLog(engine.debug);
    if (!dcmDataDict.isDictionaryLoaded()) {
        errorLine("Warning: no data dictionary loaded !");
        return false;
    }
    Network network;
    // The network is a requestor only, so no listening port is given. It uses the ACSE time-out.
    OFCondition condition =
        ASC_initializeNetwork(NET_REQUESTOR, 0, engine.timeouts.acseSeconds, network.out());
    if (condition.bad()) {
        errorReport(condition);
        return false;
    }
    auto transport = std::make_unique<NoDelayTransportLayer>();
    condition = ASC_setTransportLayer(network.get(), transport.get(), 1);
    if (condition.bad()) {
        // Without it every small message would wait for the Nagle algorithm.
        errorReport(condition);
        return false;
    }
    // Ownership passes to the network only after the call succeeds. On failure the unique_ptr
    // still deletes the layer.
    transport.release(); // the network owns it now
    const bool result = associateAndExchange(network.get(), request);
    return result;
}

} // namespace fendra::engine
