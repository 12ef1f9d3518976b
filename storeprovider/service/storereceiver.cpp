#include "storereceiver.h"

#include "datestamp.h"
#include "implementationidentity.h"
#include "receivedfilename.h"
#include "requestsummary.h"
#include "storageclasses.h"

#include <atomic>
#include <cstdio>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmnet/diutil.h>
#include <string>
#include <unistd.h>

namespace nimbre {
namespace {

struct StoreRequestState {
    StoreRequestState(const ServiceContext& c, const AssociationSwitches& s) : ctx(c), sw(s) {}
    const ServiceContext& ctx;
    const AssociationSwitches& sw;
    std::string baseName;
    bool safeName = false;
    DcmFileFormat* fileFormat = nullptr;
    std::string path;
    bool wroteFile = false;
};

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

// A name beside the target that no peer-supplied UID can produce, so that a copy replacing an
// earlier one appears under the real name only once it is complete.
std::string partialFilePath(const std::string& destinationDirectory, const std::string& baseName) {
    static std::atomic<unsigned> counter{0};
    std::string name = "." + baseName + ".part" + std::to_string(getpid()) + "-" +
                       std::to_string(counter.fetch_add(1));
    return destinationDirectory.empty() ? name : destinationDirectory + "/" + name;
}

// The File Meta Information as the toolkit builds it, carrying our implementation identity.
OFCondition writeFileFormat(DcmFileFormat& ff, const std::string& path, E_TransferSyntax xfer) {
    OFCondition cond = ff.validateMetaInfo(xfer, EWM_createNewMeta);
    if (cond.bad())
        return cond;
    DcmMetaInfo* meta = ff.getMetaInfo();
    meta->putAndInsertString(DCM_ImplementationClassUID, kImplementationClassUid);
    meta->putAndInsertString(DCM_ImplementationVersionName, kImplementationVersionName);
    meta->computeGroupLengthAndPadding(EGL_withGL, EPD_noChange, EXS_LittleEndianExplicit,
                                       EET_ExplicitLength);
    return ff.saveFile(path.c_str(), xfer, EET_ExplicitLength, EGL_recalcGL, EPD_withoutPadding, 0,
                       0, EWM_dontUpdateMeta);
}

void writeReceivedFile(StoreRequestState& st, const T_DIMSE_C_StoreRQ& req, DcmDataset& dataset,
                       T_DIMSE_C_StoreRSP& rsp) {
    const ServiceContext& ctx = st.ctx;
    if (!st.safeName) {
        ctx.log.write("$$ Refused store with unsafe UID (class " +
                      printable(req.AffectedSOPClassUID) + ", instance " +
                      printable(req.AffectedSOPInstanceUID) + "): nothing written\n");
        rsp.DimseStatus = STATUS_STORE_Error_CannotUnderstand;
        return;
    }
    const std::string& directory = ctx.settings.DestinationDirectory;
    st.path = receivedFilePath(directory, st.baseName);
    if (st.sw.verbose)
        ctx.log.write("** Receiving image in file: " + st.path + "\n");

    // A new instance is written under its name at once: a rename per file would cost the disk
    // a fifth of its receiving rate. An instance sent again is written beside its earlier copy
    // and renamed over it, so that a failed second store never costs the complete first one.
    // The toolkit creates the file itself: creating it first and letting the toolkit truncate
    // it would make the file system write each file out at once when it is closed.
    const bool replacing = ::access(st.path.c_str(), F_OK) == 0;
    const std::string written = replacing ? partialFilePath(directory, st.baseName) : st.path;
    OFCondition cond =
        writeFileFormat(*st.fileFormat, written, fileTransferSyntax(dataset.getOriginalXfer()));
    if (cond.bad() && ::access(written.c_str(), F_OK) != 0) {
        ctx.log.write("$$ Cannot create image file: " + st.path + "\n");
        rsp.DimseStatus = STATUS_STORE_Refused_OutOfResources;
        return;
    }
    std::string failure = cond.bad() ? cond.text() : "";
    if (cond.good() && replacing && std::rename(written.c_str(), st.path.c_str()) != 0)
        failure = "cannot rename the completed file";
    if (!failure.empty()) {
        ::unlink(written.c_str());
        ctx.log.write("$$ Cannot write image file with Metaheader: " + st.path + "\n$$ -> " +
                      failure + "\n");
        rsp.DimseStatus = STATUS_STORE_Refused_OutOfResources;
        return;
    }
    st.wroteFile = true;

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

void storeProgress(void* data, T_DIMSE_StoreProgress* progress, T_DIMSE_C_StoreRQ* req,
                   char* /*imageFileName*/, DcmDataset** imageDataSet, T_DIMSE_C_StoreRSP* rsp,
                   DcmDataset** statusDetail) {
    auto& st = *static_cast<StoreRequestState*>(data);
    if (st.sw.verbose) {
        switch (progress->state) {
        case DIMSE_StoreBegin:
            st.ctx.log.write("[");
            break;
        case DIMSE_StoreEnd:
            st.ctx.log.write("]\n");
            break;
        default:
            st.ctx.log.write("-");
        }
        std::fflush(stdout);
    }
    if (progress->state != DIMSE_StoreEnd)
        return;
    *statusDetail = nullptr;
    rsp->DimseStatus = STATUS_Success;
    if (imageDataSet == nullptr || *imageDataSet == nullptr)
        return;
    writeReceivedFile(st, *req, **imageDataSet, *rsp);
}

} // namespace

OFCondition receiveStore(const ServiceContext& ctx, const AssociationSwitches& sw,
                         T_ASC_Association* assoc, T_DIMSE_Message& msg,
                         T_ASC_PresentationContextID presId) {
    T_DIMSE_C_StoreRQ& req = msg.msg.CStoreRQ;
    StoreRequestState st(ctx, sw);
    st.baseName =
        receivedBaseName(modalityPrefix(req.AffectedSOPClassUID), req.AffectedSOPInstanceUID);
    st.safeName = isSafeUid(req.AffectedSOPClassUID) && isSafeUid(req.AffectedSOPInstanceUID);
    if (sw.verbose) {
        ctx.log.write("-- Store Request Received " + dateStampNow() + "\n");
        printMessage(msg, presId);
    }
    DcmFileFormat fileFormat;
    st.fileFormat = &fileFormat;
    DcmDataset* dataset = fileFormat.getDataset();
    OFCondition cond = DIMSE_storeProvider(assoc, presId, &req, nullptr, OFTrue, &dataset,
                                           storeProgress, &st, DIMSE_BLOCKING, 0);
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
