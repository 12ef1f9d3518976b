#include "datasetassembly.h"

#include <dcmtk/dcmdata/dcxfer.h>

namespace nimbre {
namespace {

AssemblyOutcome outcomeOf(korva::StructureVerdict verdict) {
    switch (verdict) {
    case korva::StructureVerdict::TooDeep:
        return AssemblyOutcome::TooDeep;
    case korva::StructureVerdict::TooLarge:
        return AssemblyOutcome::TooLarge;
    default:
        return AssemblyOutcome::Malformed;
    }
}

} // namespace

DataSetAssembly::DataSetAssembly(DcmDataset& target, E_TransferSyntax xfer,
                                 korva::StructureLimits limits)
    : target_(target), xfer_(xfer),
      guard_(DcmXfer(xfer).isExplicitVR(), DcmXfer(xfer).isBigEndian(), limits) {
    target_.transferInit();
}

void DataSetAssembly::refuse(AssemblyOutcome why) {
    outcome_ = why;
    target_.transferEnd();
    target_.clear();
}

void DataSetAssembly::add(const void* data, std::size_t length, bool last) {
    if (outcome_ != AssemblyOutcome::InProgress)
        return;
    const korva::StructureVerdict verdict = guard_.follow(data, length);
    if (verdict != korva::StructureVerdict::Fine)
        return refuse(outcomeOf(verdict));
    buffer_.setBuffer(data, static_cast<offile_off_t>(length));
    if (last)
        buffer_.setEos();
    OFCondition cond = EC_IllegalCall;
    try {
        cond = target_.read(buffer_, xfer_, EGL_noChange);
    } catch (...) {
        // The toolkit throws on some malformed values (a directory record's type, for one);
        // a peer's bytes must never end the provider.
        buffer_.releaseBuffer();
        return refuse(AssemblyOutcome::Malformed);
    }
    buffer_.releaseBuffer();
    if (cond.bad() && cond != EC_StreamNotifyClient)
        return refuse(AssemblyOutcome::Malformed);
    if (!last)
        return;
    if (cond != EC_Normal)
        return refuse(AssemblyOutcome::Malformed);
    target_.transferEnd();
    outcome_ = AssemblyOutcome::Complete;
}

} // namespace nimbre
