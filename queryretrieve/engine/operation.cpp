#include "queryretrieve/engine/operation.h"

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

const char* const kImplementationClassUid = "1.2.999.5.71.3.0.3.3.1";
const char* const kImplementationVersionName = "KORVA_DCMTK_331";
const int kMaxReceivePdu = 16384;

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
    char name[129] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    return name;
}

OFCondition addPresentationContext(T_ASC_Parameters* params, T_ASC_PresentationContextID id,
                                   const char* abstractSyntax) {
    const char* syntaxes[3];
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
    OFStandard::strlcpy(params->ourImplementationClassUID, kImplementationClassUid,
                        sizeof params->ourImplementationClassUID);
    OFStandard::strlcpy(params->ourImplementationVersionName, kImplementationVersionName,
                        sizeof params->ourImplementationVersionName);
    const bool move = request.kind == OperationKind::Move;
    ASC_setAPTitles(params, request.callingAE.c_str(), request.calledAE.c_str(),
                    move ? request.moveDestination.c_str() : nullptr);
    const std::string peerAddress = request.host + ":" + std::to_string(request.port);
    ASC_setPresentationAddresses(params, localHostName().c_str(), peerAddress.c_str());
    OFCondition condition = addPresentationContext(params, 1, findModel());
    if (condition.good() && move)
        condition = addPresentationContext(params, 3, moveModel());
    if (condition.bad()) {
        errorReport(condition);
        return false;
    }
    return true;
}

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

// Release after a normal exchange, abort otherwise. False when the outcome is a failure.
bool closeAssociation(T_ASC_Association* association, const OFCondition& exchange) {
    bool result = true;
    OFCondition condition;
    if (exchange.good()) {
        trace("Releasing Association");
        condition = ASC_releaseAssociation(association);
        if (condition.bad()) {
            errorLine("Association Release Failed:");
            errorReport(condition);
            return false;
        }
        return true;
    }
    if (exchange == DUL_PEERREQUESTEDRELEASE) {
        errorLine("Protocol Error: peer requested release (Aborting)");
        result = false;
    } else if (exchange == DUL_PEERABORTEDASSOCIATION) {
        trace("Peer Aborted Association");
        return false;
    } else {
        errorLine("QnR-SCU: SCU Failed");
        errorReport(exchange);
    }
    trace("Aborting Association");
    condition = ASC_abortAssociation(association);
    if (condition.bad()) {
        errorLine("Association Abort Failed:");
        errorReport(condition);
        result = false;
    }
    return result && exchange.good();
}

bool associateAndExchange(T_ASC_Network* network, const OperationRequest& request) {
    T_ASC_Parameters* params = nullptr;
    OFCondition condition = ASC_createAssociationParameters(&params, kMaxReceivePdu);
    if (condition.bad()) {
        errorReport(condition);
        return false;
    }
    if (!configureParameters(params, request)) {
        ASC_destroyAssociationParameters(&params);
        return false;
    }
    dumpParameters("Request Parameters:", params, ASC_ASSOC_RQ);
    trace("Requesting Association");
    dcmConnectionTimeout.set(settings().timeouts.connectSeconds);
    T_ASC_Association* association = nullptr;
    condition = ASC_requestAssociation(network, params, &association);
    if (!association) {
        // The parameters only belong to an association that was created.
        errorLine("Association Request Failed:");
        errorReport(condition);
        ASC_destroyAssociationParameters(&params);
        return false;
    }

    bool result = true;
    if (condition.bad()) {
        if (condition == DUL_ASSOCIATIONREJECTED) {
            T_ASC_RejectParameters reject{};
            ASC_getRejectParameters(params, &reject);
            errorLine("Association Rejected:");
            OFString text;
            ASC_printRejectParameters(text, &reject);
            std::fprintf(errStream(), "%s\n", text.c_str());
            std::fflush(errStream());
        } else {
            errorLine("Association Request Failed:");
            errorReport(condition);
        }
        result = false;
    } else {
        dumpParameters("Association Parameters Negotiated:", params, ASC_ASSOC_AC);
        if (ASC_countAcceptedPresentationContexts(params) == 0) {
            errorLine("No Acceptable Presentation Contexts");
            printOut("No Acceptable Presentation Contexts !\n");
            if (settings().showMessage)
                settings().showMessage("No Acceptable Presentation Contexts !", "QnR-SCU Message");
            result = false;
        } else {
            trace("Association Accepted (MSPDV: %lu)",
                  static_cast<unsigned long>(association->sendPDVLength));
            const OFCondition exchange = runExchange(association, request);
            if (exchange.bad()) {
                errorReport(exchange);
                result = false;
            }
            if (!closeAssociation(association, exchange))
                result = false;
        }
    }
    trace("QnR-SCU: Destroying association");
    condition = ASC_destroyAssociation(&association);
    if (condition.bad()) {
        errorLine("QnR-SCU: Error Destroying association:");
        errorReport(condition);
    }
    return result;
}

} // namespace

bool runOperation(const OperationRequest& request) {
    EngineSettings& engine = settings();
    if (engine.verbose || engine.debug)
        writeRequestHeader();
    if (engine.debug)
        engine.verbose = true;
    trace("Connection to %s (AETitle = <%s>) as <%s> on port %d for a QnR operation",
          request.host.c_str(), request.calledAE.c_str(), request.callingAE.c_str(), request.port);
    if (!request.identifier)
        return false;

    const ToolkitLogRoute toolkitLog(engine.debug);
    if (!dcmDataDict.isDictionaryLoaded()) {
        errorLine("Warning: no data dictionary loaded !");
        return false;
    }
    T_ASC_Network* network = nullptr;
    OFCondition condition =
        ASC_initializeNetwork(NET_REQUESTOR, 0, engine.timeouts.acseSeconds, &network);
    if (condition.bad()) {
        errorReport(condition);
        return false;
    }
    auto transport = std::make_unique<NoDelayTransportLayer>();
    condition = ASC_setTransportLayer(network, transport.get(), 1);
    if (condition.bad()) {
        // Without it every small message would wait for the Nagle algorithm.
        errorReport(condition);
        ASC_dropNetwork(&network);
        return false;
    }
    transport.release(); // the network owns it now
    const bool result = associateAndExchange(network, request);
    trace("QnR-SCU: Dropping Network");
    condition = ASC_dropNetwork(&network);
    if (condition.bad()) {
        errorLine("QnR-SCU: Error Dropping Network:");
        errorReport(condition);
    }
    return result;
}

} // namespace fendra::engine
