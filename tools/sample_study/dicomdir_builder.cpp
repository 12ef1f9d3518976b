#include "dicomdir_builder.h"

#include "sample_uids.h"

#include <dcmtk/dcmdata/dcddirif.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicdir.h>
#include <dcmtk/dcmdata/dcmetinf.h>

#include <stdexcept>

namespace korva::samplestudy {
namespace {

// The directory interface gives the DICOMDIR a new random UID on every run; rewriting it with
// ours keeps runs identical (the toolkit recomputes the record offsets while writing).
void giveDicomDirOurUid(const std::filesystem::path& path) {
    DcmDicomDir dicomdir(path.c_str());
    DcmMetaInfo* meta = dicomdir.getDirFileFormat().getMetaInfo();
    OFCondition status = dicomdir.error();
    if (status.good() && meta)
        status = meta->putAndInsertString(DCM_MediaStorageSOPInstanceUID, dicomDirUid().c_str());
    if (status.good())
        status = dicomdir.write(EXS_LittleEndianExplicit, EET_UndefinedLength, EGL_withoutGL);
    if (status.bad() || !meta)
        throw std::runtime_error(std::string("cannot rewrite the DICOMDIR: ") + status.text());
}

} // namespace

void writeDicomDir(const std::filesystem::path& root, const std::vector<MediaFile>& files) {
    DicomDirInterface dicomdir;
    dicomdir.disableBackupMode();
    // The general purpose DVD profile admits uncompressed and JPEG files; no general purpose
    // profile admits RLE, so its transfer syntax check is lifted for the RLE copies alone.
    OFCondition status = dicomdir.createNewDicomDir(DicomDirInterface::AP_GeneralPurposeDVDJPEG,
                                                    (root / "DICOMDIR").c_str(), "KORVA_SAMPLE");
    if (status.bad())
        throw std::runtime_error(std::string("cannot create the DICOMDIR: ") + status.text());
    for (const MediaFile& file : files) {
        // The toolkit's argument enables the check.
        dicomdir.disableTransferSyntaxCheck(file.transferSyntax != EXS_RLELossless);
        status = dicomdir.addDicomFile(file.fileId.c_str(), root.c_str());
        if (status.bad())
            throw std::runtime_error("cannot add " + file.fileId +
                                     " to the DICOMDIR: " + status.text());
    }
    status = dicomdir.writeDicomDir();
    if (status.bad())
        throw std::runtime_error(std::string("cannot write the DICOMDIR: ") + status.text());
    giveDicomDirOurUid(root / "DICOMDIR");
}

} // namespace korva::samplestudy
