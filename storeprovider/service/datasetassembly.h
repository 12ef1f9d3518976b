// A data set received in fragments into memory: each fragment is checked by the structure
// guard before DCMTK's parser reads it, so a data set nested too deep, declaring or sending
// more than allowed, or not parseable is refused, and what was read of it is freed at once.
#pragma once

#include "structureguard.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcistrmb.h>

namespace nimbre {

enum class AssemblyOutcome { InProgress, Complete, TooDeep, TooLarge, Malformed };

class DataSetAssembly {
public:
    DataSetAssembly(DcmDataset& target, E_TransferSyntax xfer, korva::StructureLimits limits);
    // The next fragment; once the data set is refused, later fragments are only counted.
    void add(const void* data, std::size_t length, bool last);
    AssemblyOutcome outcome() const { return outcome_; }
    bool refused() const {
        return outcome_ != AssemblyOutcome::InProgress && outcome_ != AssemblyOutcome::Complete;
    }

private:
    void refuse(AssemblyOutcome why);

    DcmDataset& target_;
    E_TransferSyntax xfer_;
    korva::StructureGuard guard_;
    DcmInputBufferStream buffer_;
    AssemblyOutcome outcome_ = AssemblyOutcome::InProgress;
};

} // namespace nimbre
