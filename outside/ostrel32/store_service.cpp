/*
 * Sends one file with C-STORE. storeFile registers decoders, loads and checks the file, proposes
 * contexts from its SOP class and its syntax, takes the context the peer accepted, converts the
 * dataset when that syntax differs, sends it and judges the response status. Network and
 * Association live on the stack of that call, so each return releases or aborts the association
 * and restores the toolkit's time-outs.
 */
#include "store_service.h"

#include "decoders.h"
#include "diagnostics.h"
#include "filestructure.h"
#include "network.h"
#include "settings.h"

#include <algorithm>
#include <cstdio>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/ofstd/ofstd.h>
#include <filesystem>
#include <memory>

namespace korva::ostrel {
namespace {

// The order of this list is the order proposed in a compressed file's second context.
const std::vector<std::string> uncompressedSyntaxes = {UID_LittleEndianExplicitTransferSyntax,
                                                       UID_BigEndianExplicitTransferSyntax,
                                                       UID_LittleEndianImplicitTransferSyntax};

// The file's own syntax first; a compressed file gets a second context with the uncompressed
// syntaxes, so that a peer which cannot take it as it is still receives it decompressed.
std::vector<ProposedContext> proposalsFor(const std::string& sopClass,
                                          const std::string& fileSyntax) {
    // An implicit little endian file gets one context: implicit, explicit little endian, explicit
    // big endian. A JPEG file gets two: JPEG alone, then the three uncompressed syntaxes in the
    // list's order.
    const bool uncompressed = std::find(uncompressedSyntaxes.begin(), uncompressedSyntaxes.end(),
                                        fileSyntax) != uncompressedSyntaxes.end();
    if (!uncompressed)
        return {{sopClass, {fileSyntax}}, {sopClass, uncompressedSyntaxes}};
    ProposedContext context{sopClass, {fileSyntax}};
    for (const std::string& syntax : uncompressedSyntaxes)
        if (syntax != fileSyntax)
            context.transferSyntaxes.push_back(syntax);
    return {context};
}

// A UID that must fit the fixed-size field of the store request.
bool readUID(DcmDataset& dataset, const DcmTagKey& tag, std::string& uid) {
    OFString value;
    // sizeof(DIC_UI) - 1 leaves room for the terminator, so an empty or too long UID is refused
    // here rather than cut off when copied into the request.
    if (dataset.findAndGetOFString(tag, value).bad() || value.empty() ||
        value.length() > sizeof(DIC_UI) - 1)
        return false;
    uid = value.c_str();
    return true;
}

// The parsed file with its UIDs and the syntax it was read in; its dataset is what gets converted
// and sent.
struct LoadedFile {
    DcmFileFormat file;
    std::string sopClass;
    std::string sopInstance;
    E_TransferSyntax syntax = EXS_Unknown;
};

bool loadFile(const std::string& path, LoadedFile& loaded) {
    // A device or a pipe could feed the parser without end.
    std::error_code error;
    // The error_code form returns false for a missing path instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        logError(path + " is not a regular file");
        return false;
    }
    // DCMTK's parser recurses per nesting level: too deep a file is refused before it runs.
    const StructureVerdict structure = checkFileStructure(path);
    if (structure != StructureVerdict::Fine) {
        logError("cannot read " + path + ": " + describe(structure));
        return false;
    }
    const OFCondition condition = loaded.file.loadFile(path.c_str());
    if (condition.bad()) {
        logError("cannot read " + path + ": " + condition.text());
        return false;
    }
    DcmDataset& dataset = *loaded.file.getDataset();
    if (!readUID(dataset, DCM_SOPClassUID, loaded.sopClass) ||
        !readUID(dataset, DCM_SOPInstanceUID, loaded.sopInstance)) {
        logError(path + " has no valid SOP Class and SOP Instance UID");
        return false;
    }
    // The syntax as read, from which the proposals and any conversion start.
    loaded.syntax = dataset.getOriginalXfer();
    if (loaded.syntax == EXS_Unknown) {
        logError(path + " has an unknown transfer syntax");
        return false;
    }
    return true;
}

// chooseRepresentation changes the pixel data's encoding, decompressing with the registered
// decoders; canWriteXfer then checks the dataset can really be written in `to`. A JPEG file whose
// peer accepted only explicit little endian is converted here; an accepted own syntax returns at
// once.
bool convertTo(DcmDataset& dataset, E_TransferSyntax from, E_TransferSyntax to) {
    if (from == to)
        return true;
    logVerbose(std::string("converting to ") + DcmXfer(to).getXferName());
    return dataset.chooseRepresentation(to, nullptr).good() && dataset.canWriteXfer(to, from);
}

// Warning statuses still mean the peer took the object, so they count as success; every other
// status is a refusal.
bool acceptedStatus(DIC_US status) {
    return status == STATUS_Success || DICOM_WARNING_STATUS(status);
}

} // namespace

bool storeFile(const Peer& peer, const std::string& filePath) {
    // Before loading, so that convertTo can decompress if the peer takes only uncompressed data.
    registerDecoders();
    LoadedFile loaded;
    if (!loadFile(filePath, loaded))
        return false;
    const std::string fileSyntax = DcmXfer(loaded.syntax).getXferID();

    Network network(timeoutSeconds());
    if (!network.ready())
        return false;
    Association association(network, peer, proposalsFor(loaded.sopClass, fileSyntax));
    // Asking for the file's own syntax first avoids a conversion whenever the peer accepts it.
    const AcceptedContext accepted = association.acceptedContext(loaded.sopClass, fileSyntax);
    // id 0: either no association, already logged by request, or no proposed syntax accepted.
    if (!accepted.id) {
        if (association.established())
            logError("the peer accepts SOP class " + loaded.sopClass + " in no proposed syntax");
        return false;
    }
    DcmDataset& dataset = *loaded.file.getDataset();
    // For a compressed file answered through its second context this is an uncompressed syntax,
    // and the dataset is converted to it.
    const E_TransferSyntax networkSyntax = DcmXfer(accepted.transferSyntax.c_str()).getXfer();
    if (!convertTo(dataset, loaded.syntax, networkSyntax)) {
        logError("cannot convert " + filePath + " to " + accepted.transferSyntax);
        return false;
    }

    T_DIMSE_C_StoreRQ request{};
    // Incremented so each request on this association carries its own message ID.
    request.MessageID = association.get()->nextMsgID++;
    // readUID checked both lengths, so these copies are never cut short.
    OFStandard::strlcpy(request.AffectedSOPClassUID, loaded.sopClass.c_str(),
                        sizeof request.AffectedSOPClassUID);
    OFStandard::strlcpy(request.AffectedSOPInstanceUID, loaded.sopInstance.c_str(),
                        sizeof request.AffectedSOPInstanceUID);
    request.DataSetType = DIMSE_DATASET_PRESENT;
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    if (debugEnabled()) {
        OFString dump;
        logDebug(DIMSE_dumpMessage(dump, request, DIMSE_OUTGOING, nullptr, accepted.id).c_str());
    }

    T_DIMSE_C_StoreRSP response{};
    DcmDataset* rawStatusDetail = nullptr;
    const OFCondition condition = DIMSE_storeUser(
        association.get(), accepted.id, &request, nullptr, &dataset, nullptr, nullptr,
        DIMSE_NONBLOCKING, association.timeoutSeconds(), &response, &rawStatusDetail);
    // Owned from here, so the detail is freed on every return.
    const std::unique_ptr<DcmDataset> statusDetail(rawStatusDetail);
    if (condition.bad()) {
        logError(std::string("C-STORE failed: ") + condition.text());
        association.abortOnClose();
        return false;
    }
    if (debugEnabled()) {
        OFString dump;
        logDebug(DIMSE_dumpMessage(dump, response, DIMSE_INCOMING, nullptr, accepted.id).c_str());
    }
    // "0x" and four hex digits plus the terminator take 7 bytes; a 16-bit status never needs more.
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04x", response.DimseStatus);
    const std::string statusText =
        std::string(hex) + " (" + DU_cstoreStatusString(response.DimseStatus) + ")";
    // The status is logged in both outcomes, as hex and as the toolkit's text.
    if (!acceptedStatus(response.DimseStatus)) {
        logError("C-STORE of " + filePath + " refused, status " + statusText);
        return false;
    }
    logVerbose("C-STORE of " + filePath + " done, status " + statusText);
    return true;
}

} // namespace korva::ostrel
