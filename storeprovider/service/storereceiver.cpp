/*
 * Handles one C-STORE request. receiveStore derives the file name and checks both UIDs. It reads
 * the data set PDV by PDV into a DataSetAssembly bounded by the association's byte limit, writes
 * the file when assembly completes, and always tries to send a response. Content refusals (unsafe
 * UID, no data set, refused assembly, write failure) are answered with an error status and still
 * return a good condition. Only a failed exchange (reading, context, sending) returns bad, is
 * reported, and deletes the file this request wrote.
 */
#include "storereceiver.h"

#include "datasetassembly.h"
#include "datestamp.h"
#include "dicomfilewriter.h"
#include "implementationidentity.h"
#include "logtext.h"
#include "receivedfilename.h"
#include "requestsummary.h"
#include "storageclasses.h"

#include <cstdio>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmnet/diutil.h>
#include <string>
#include <unistd.h>

namespace nimbre {
namespace {

// Holds references to the caller's context and switches, so it must not outlive receiveStore.
struct StoreRequestState {
    StoreRequestState(const ServiceContext& c, const AssociationSwitches& s) : ctx(c), sw(s) {}
    const ServiceContext& ctx;
    const AssociationSwitches& sw;
    std::string baseName;
    bool safeName = false;
    std::string path;
    bool wroteFile = false;
};

// Uncompressed data sets are always stored as explicit little endian; for example, implicit little
// endian or explicit big endian input both give EXS_LittleEndianExplicit. Any other (compressed)
// syntax is stored as received.
E_TransferSyntax fileTransferSyntax(E_TransferSyntax received) {
    switch (received) {
    case EXS_LittleEndianImplicit:
    case EXS_LittleEndianExplicit:
    case EXS_BigEndianExplicit:
        return EXS_LittleEndianExplicit;
    default:
        return received;
    }
}

// The File Meta Information as the toolkit builds it, carrying our implementation identity.
OFCondition prepareMeta(DcmFileFormat& ff, E_TransferSyntax xfer) {
    // EWM_createNewMeta builds a fresh meta header for `xfer`, whatever meta information the
    // dataset may have carried.
    OFCondition cond = ff.validateMetaInfo(xfer, EWM_createNewMeta);
    if (cond.bad())
        return cond;
    DcmMetaInfo* meta = ff.getMetaInfo();
    meta->putAndInsertString(DCM_ImplementationClassUID, korva::kImplementationClassUid);
    meta->putAndInsertString(DCM_ImplementationVersionName, korva::kImplementationVersionName);
    // Recomputed after replacing the two identity elements, so the meta group length matches its
    // new content.
    meta->computeGroupLengthAndPadding(EGL_withGL, EPD_noChange, EXS_LittleEndianExplicit,
                                       EET_ExplicitLength);
    return EC_Normal;
}

std::string requestNames(const T_DIMSE_C_StoreRQ& req) {
    return "(class " + printable(req.AffectedSOPClassUID) + ", instance " +
           printable(req.AffectedSOPInstanceUID) + ")";
}

void writeReceivedFile(StoreRequestState& st, const T_DIMSE_C_StoreRQ& req, DcmFileFormat& ff,
                       T_DIMSE_C_StoreRSP& rsp) {
    const ServiceContext& ctx = st.ctx;
    DcmDataset& dataset = *ff.getDataset();
    // By now the whole data set has been read off the network, so refusing here keeps the
    // association in step and only answers with an error status.
    if (!st.safeName) {
        ctx.log.write("$$ Refused store with unsafe UID " + requestNames(req) +
                      ": nothing written\n");
        rsp.DimseStatus = STATUS_STORE_Error_CannotUnderstand;
        return;
    }
    st.path = receivedFilePath(ctx.settings.DestinationDirectory, st.baseName);
    if (st.sw.verbose)
        ctx.log.write("** Receiving image in file: " + st.path + "\n");

    // Written beside its final name and renamed over it once complete: two associations
    // storing the same instance never mix their bytes, a failed store never costs an earlier
    // complete copy, and a link planted at the name is replaced rather than followed.
    const E_TransferSyntax xfer = fileTransferSyntax(dataset.getOriginalXfer());
    OFCondition cond = prepareMeta(ff, xfer);
    if (cond.good()) {
        const korva::SaveOutcome saved =
            korva::saveReplacing(ff, st.path, xfer, EGL_recalcGL, EPD_withoutPadding);
        // Failing to create the file is reported as out of resources; a created but badly written
        // file is checked below through `written`.
        if (!saved.created) {
            ctx.log.write("$$ Cannot create image file: " + st.path + "\n");
            rsp.DimseStatus = STATUS_STORE_Refused_OutOfResources;
            return;
        }
        cond = saved.written;
    }
    if (cond.bad()) {
        ctx.log.write("$$ Cannot write image file with Metaheader: " + st.path + "\n$$ -> " +
                      cond.text() + "\n");
        rsp.DimseStatus = STATUS_STORE_Refused_OutOfResources;
        return;
    }
    st.wroteFile = true;

    // Checked after the file is written: a mismatch between the data set and the request keeps the
    // file but answers DataSetDoesNotMatchSOPClass. The cleanup in receiveStore only unlinks when
    // the exchange fails.
    char sopClass[128] = {};
    char sopInstance[128] = {};
    if (!DU_findSOPClassAndInstanceInDataSet(&dataset, sopClass, sizeof sopClass, sopInstance,
                                             sizeof sopInstance)) {
        ctx.log.write("$$ Bad image file: " + st.path + "\n");
        rsp.DimseStatus = STATUS_STORE_Error_CannotUnderstand;
    } else if (std::string(sopClass) != req.AffectedSOPClassUID ||
               std::string(sopInstance) != req.AffectedSOPInstanceUID) {
        rsp.DimseStatus = STATUS_STORE_Error_DataSetDoesNotMatchSOPClass;
    }
}

const char* refusalReason(AssemblyOutcome outcome) {
    switch (outcome) {
    case AssemblyOutcome::TooDeep:
        return "sequences nested deeper than allowed";
    case AssemblyOutcome::TooLarge:
        return "larger than the received data set limit";
    default:
        // Covers Malformed and any other outcome that is not TooDeep or TooLarge.
        return "its encoding cannot be read";
    }
}

void progressMark(const StoreRequestState& st, const char* mark) {
    if (!st.sw.verbose)
        return;
    st.ctx.log.write(mark);
    // Standard output is flushed too, since printMessage writes its listing there.
    std::fflush(stdout);
}

T_DIMSE_C_StoreRSP responseTo(const T_DIMSE_C_StoreRQ& req) {
    // Value-initialized and Success unless a later check changes it. strlcpy truncates to the
    // response field sizes, and `opts` marks both UIDs as present.
    T_DIMSE_C_StoreRSP rsp{};
    rsp.MessageIDBeingRespondedTo = req.MessageID;
    rsp.DataSetType = DIMSE_DATASET_NULL;
    rsp.DimseStatus = STATUS_Success;
    OFStandard::strlcpy(rsp.AffectedSOPClassUID, req.AffectedSOPClassUID,
                        sizeof rsp.AffectedSOPClassUID);
    OFStandard::strlcpy(rsp.AffectedSOPInstanceUID, req.AffectedSOPInstanceUID,
                        sizeof rsp.AffectedSOPInstanceUID);
    rsp.opts = O_STORE_AFFECTEDSOPCLASSUID | O_STORE_AFFECTEDSOPINSTANCEUID;
    return rsp;
}

// Reads the data set's fragments into `ff`; a refused data set is read to its end and
// dropped. A bad condition means the exchange itself failed.
OFCondition receiveDataSet(StoreRequestState& st, MessageReader& reader, T_ASC_Association* assoc,
                           T_ASC_PresentationContextID presId, DcmFileFormat& ff,
                           AssemblyOutcome& outcome) {
    T_ASC_PresentationContext context;
    // Gives the transfer syntax negotiated for `presId`, which the assembly needs in order to
    // decode the fragments.
    OFCondition cond = ASC_findAcceptedPresentationContext(assoc->params, presId, &context);
    if (cond.bad())
        return DIMSE_NOVALIDPRESENTATIONCONTEXTID;
    korva::StructureLimits limits;
    limits.maxBytes = st.sw.maxDataSetBytes;
    DataSetAssembly assembly(*ff.getDataset(), DcmXfer(context.acceptedTransferSyntax).getXfer(),
                             limits);
    progressMark(st, "[");
    // Every fragment is handed to the assembly, even after it has refused the data set, so the
    // peer's data set is read to its last PDV. A PDV of the wrong type or context ends the
    // exchange and drops what was gathered.
    for (;;) {
        DUL_PDV pdv{};
        cond = reader.nextPdv(pdv);
        if (cond.bad())
            return cond;
        if (pdv.pdvType != DUL_DATASETPDV)
            return DIMSE_UNEXPECTEDPDVTYPE;
        if (pdv.presentationContextID != presId)
            return DIMSE_NOVALIDPRESENTATIONCONTEXTID;
        assembly.add(pdv.data, pdv.fragmentLength, pdv.lastPDV);
        progressMark(st, "-");
        if (pdv.lastPDV)
            break;
    }
    progressMark(st, "]\n");
    // Only set on this path; when a bad condition is returned, the caller ignores `outcome`.
    outcome = assembly.outcome();
    return EC_Normal;
}

} // namespace

OFCondition receiveStore(const ServiceContext& ctx, const AssociationSwitches& sw,
                         MessageReader& reader, T_ASC_Association* assoc, T_DIMSE_Message& msg,
                         T_ASC_PresentationContextID presId) {
    T_DIMSE_C_StoreRQ& req = msg.msg.CStoreRQ;
    StoreRequestState st(ctx, sw);
    // Built before the UID check; writeReceivedFile uses it only when safeName is true.
    st.baseName =
        receivedBaseName(modalityPrefix(req.AffectedSOPClassUID), req.AffectedSOPInstanceUID);
    st.safeName = isSafeUid(req.AffectedSOPClassUID) && isSafeUid(req.AffectedSOPInstanceUID);
    if (sw.verbose) {
        ctx.log.write("-- Store Request Received " + dateStampNow() + "\n");
        printMessage(msg, presId);
    }
    T_DIMSE_C_StoreRSP rsp = responseTo(req);
    OFCondition cond = EC_Normal;
    // No data set follows on the wire, so nothing is read and the request is answered as not
    // understood.
    if (req.DataSetType == DIMSE_DATASET_NULL) {
        ctx.log.write("$$ Refused store without data set " + requestNames(req) + "\n");
        rsp.DimseStatus = STATUS_STORE_Error_CannotUnderstand;
    } else {
        DcmFileFormat fileFormat;
        // Stays Malformed only if receiveDataSet fails early, in which case the bad condition
        // skips every use of it.
        AssemblyOutcome outcome = AssemblyOutcome::Malformed;
        cond = receiveDataSet(st, reader, assoc, presId, fileFormat, outcome);
        if (cond.good() && outcome != AssemblyOutcome::Complete) {
            ctx.log.write("$$ Refused data set " + requestNames(req) + ": " +
                          refusalReason(outcome) + ", nothing written\n");
            // A data set over the byte limit is answered as out of resources; nesting too deep or
            // an unreadable encoding as cannot understand.
            rsp.DimseStatus = outcome == AssemblyOutcome::TooLarge
                                  ? STATUS_STORE_Refused_OutOfResources
                                  : STATUS_STORE_Error_CannotUnderstand;
        } else if (cond.good()) {
            writeReceivedFile(st, req, fileFormat, rsp);
        }
    }
    // A response is sent for every outcome while the exchange holds; if the send fails, that also
    // counts as a failed store below.
    if (cond.good())
        cond = DIMSE_sendStoreResponse(assoc, presId, &req, &rsp, nullptr);
    if (cond.bad()) {
        ctx.log.write("$$ Store SCP Failed\n");
        ctx.report.failed(cond);
        // Only a file this request wrote goes; an earlier copy of the same instance stays.
        if (st.wroteFile)
            ::unlink(st.path.c_str());
    }
    return cond;
}

} // namespace nimbre
