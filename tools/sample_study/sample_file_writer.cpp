/*
 * Writes one sample data set as a DICOM file. The const data set is copied into a file format
 * object, korva::makeSuiteMetaInformation builds its meta header, and the file is saved with that
 * header left as built. Any failing step becomes a std::runtime_error naming the path.
 */
#include "sample_file_writer.h"

#include "dicomfilewriter.h"
#include "sample_uids.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>

#include <stdexcept>

namespace korva::samplestudy {

void writeSampleFile(const DcmDataset& dataset, const std::filesystem::path& path,
                 E_TransferSyntax transferSyntax) {
    DcmFileFormat file(new DcmDataset(dataset), OFFalse);
    OFCondition status = korva::makeSuiteMetaInformation(file, transferSyntax);
    if (status.good())
        status = file.saveFile(path.c_str(), transferSyntax, EET_ExplicitLength, EGL_recalcGL,
                               EPD_noChange, 0, 0, EWM_dontUpdateMeta);
    if (status.bad())
        throw std::runtime_error("cannot write " + path.string() + ": " + status.text());
}

} // namespace korva::samplestudy
