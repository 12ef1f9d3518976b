#include "part10_writer.h"

#include "implementationidentity.h"
#include "sample_uids.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>

#include <stdexcept>

namespace korva::samplestudy {

void writePart10(const DcmDataset& dataset, const std::filesystem::path& path,
                 E_TransferSyntax transferSyntax) {
    DcmFileFormat file(new DcmDataset(dataset), OFFalse);
    // The toolkit would name itself as the writer; its meta information is made first, our
    // implementation values put in and the group length recomputed, then written unchanged.
    OFCondition status = file.validateMetaInfo(transferSyntax, EWM_createNewMeta);
    DcmMetaInfo* meta = file.getMetaInfo();
    if (status.good())
        status =
            meta->putAndInsertString(DCM_ImplementationClassUID, korva::kImplementationClassUid);
    if (status.good())
        status = meta->putAndInsertString(DCM_ImplementationVersionName,
                                          korva::kImplementationVersionName);
    if (status.good())
        status =
            meta->computeGroupLengthAndPadding(EGL_withGL, EPD_noChange, EXS_LittleEndianExplicit);
    if (status.good())
        status = file.saveFile(path.c_str(), transferSyntax, EET_ExplicitLength, EGL_recalcGL,
                               EPD_noChange, 0, 0, EWM_dontUpdateMeta);
    if (status.bad())
        throw std::runtime_error("cannot write " + path.string() + ": " + status.text());
}

} // namespace korva::samplestudy
