// Copies of sample objects in the encapsulated transfer syntaxes, made with the toolkit's codecs,
// each in a series of its own so that viewers and directories tell them from their sources.
#pragma once

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <memory>
#include <string>

namespace korva::samplestudy {

// Registers the RLE and JPEG encoders for its lifetime.
class EncoderRegistration {
public:
    EncoderRegistration();
    ~EncoderRegistration();
    EncoderRegistration(const EncoderRegistration&) = delete;
    EncoderRegistration& operator=(const EncoderRegistration&) = delete;
};

// RLE Lossless, JPEG baseline (process 1) or JPEG lossless (process 14, selection value 1).
bool isSupportedEncoding(E_TransferSyntax transferSyntax);

// A copy of `source` (of study `study`) encoded in `transferSyntax`, moved to series
// `copySeries` whose description is the source's followed by `descriptionSuffix`, with its own
// SOP Instance UID. std::runtime_error when the codec fails.
std::unique_ptr<DcmDataset> compressedCopy(const DcmDataset& source, int study, int copySeries,
                                           E_TransferSyntax transferSyntax,
                                           const std::string& descriptionSuffix);

} // namespace korva::samplestudy
