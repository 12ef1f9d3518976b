// A received DIMSE command set: its bytes checked, parsed, and turned into the request this
// provider acts on (C-ECHO-RQ, C-STORE-RQ; of any other command only its field).
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dimse.h>

#include <cstddef>
#include <vector>

namespace nimbre {

// Command sets are a few hundred bytes; anything near this is no command.
inline constexpr std::size_t kMaxCommandSetBytes = 64 * 1024;

OFCondition parseCommandSet(const std::vector<unsigned char>& bytes, T_DIMSE_Message& msg);

} // namespace nimbre
