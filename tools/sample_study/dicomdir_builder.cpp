#include "dicomdir_builder.h"

#include <dcmtk/dcmdata/dcddirif.h>

#include <stdexcept>

namespace korva::samplestudy {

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
}

} // namespace korva::samplestudy
