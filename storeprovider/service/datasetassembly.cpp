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

korva::StructureLimits withoutDirectoryRecords(korva::StructureLimits limits) {
    // A DICOMDIR is never sent as a data set; its records are a way to make the toolkit throw.
    limits.directoryRecords = false;
    return limits;
}

} // namespace

DataSetAssembly::DataSetAssembly(DcmDataset& target, E_TransferSyntax xfer,
                                 korva::StructureLimits limits)
    : target_(target), xfer_(xfer),
      guard_(DcmXfer(xfer).isExplicitVR(), DcmXfer(xfer).isBigEndian(),
             withoutDirectoryRecords(limits)) {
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
    guard_.follow(data, length);
    // Between fragments the parser stops and is resumed; the guard says where it cannot be.
    const korva::StructureVerdict verdict = last ? guard_.verdict() : guard_.suspend();
    if (verdict != korva::StructureVerdict::Fine)
        return refuse(outcomeOf(verdict));
    buffer_.setBuffer(data, static_cast<offile_off_t>(length));
    if (last)
        buffer_.setEos();
    OFCondition cond = EC_IllegalCall;
    try {
        cond = target_.read(buffer_, xfer_, EGL_noChange);
    } catch (...) {
        // The toolkit throws on some malformed values; a peer's bytes must never end the
        // provider.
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
