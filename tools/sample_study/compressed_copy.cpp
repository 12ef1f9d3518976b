#include "compressed_copy.h"

#include "dataset_modules.h"
#include "sample_uids.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcrlerp.h>
// The lossy encoder reads colour frames through DicomImage, which knows them only once the
// colour image module has registered itself; a linker that drops unreferenced libraries
// would otherwise leave it out.
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>

#include <stdexcept>

namespace korva::samplestudy {
namespace {

constexpr int kJpegQuality = 90;

} // namespace

EncoderRegistration::EncoderRegistration() {
    DcmRLEEncoderRegistration::registerCodecs();
    // Our own UIDs are set before encoding; the codec must not replace them with its own.
    DJEncoderRegistration::registerCodecs(ECC_lossyYCbCr, EUC_never);
}

EncoderRegistration::~EncoderRegistration() {
    DJEncoderRegistration::cleanup();
    DcmRLEEncoderRegistration::cleanup();
}

bool isSupportedEncoding(E_TransferSyntax transferSyntax) {
    return transferSyntax == EXS_RLELossless || transferSyntax == EXS_JPEGProcess1 ||
           transferSyntax == EXS_JPEGProcess14SV1;
}

std::unique_ptr<DcmDataset> compressedCopy(const DcmDataset& source, int study, int copySeries,
                                           E_TransferSyntax transferSyntax,
                                           const std::string& descriptionSuffix) {
    if (!isSupportedEncoding(transferSyntax))
        throw std::invalid_argument("unsupported transfer syntax for a compressed copy");
    auto copy = std::make_unique<DcmDataset>(source);
    putString(*copy, DCM_SeriesDescription,
              stringValue(source, DCM_SeriesDescription) + descriptionSuffix);
    putString(*copy, DCM_SeriesNumber, std::to_string(copySeries));
    putString(*copy, DCM_SeriesInstanceUID, seriesUid(study, copySeries));
    putString(*copy, DCM_SOPInstanceUID,
              instanceUid(study, copySeries, integerValue(source, DCM_InstanceNumber)));

    const DcmRLERepresentationParameter rle;
    const DJ_RPLossy lossy(kJpegQuality);
    const DJ_RPLossless lossless(1, 0);
    const DcmRepresentationParameter* parameter = &rle;
    if (transferSyntax == EXS_JPEGProcess1)
        parameter = &lossy;
    else if (transferSyntax == EXS_JPEGProcess14SV1)
        parameter = &lossless;

    const OFCondition status = copy->chooseRepresentation(transferSyntax, parameter);
    if (status.bad() || !copy->canWriteXfer(transferSyntax))
        throw std::runtime_error(std::string("cannot encode in ") +
                                 DcmXfer(transferSyntax).getXferName() + ": " + status.text());
    return copy;
}

} // namespace korva::samplestudy
