// The implementation class UID and version name this build announces on the wire and writes
// into the File Meta Information of every stored file.
#pragma once

namespace nimbre {

inline constexpr const char* kImplementationClassUid = "1.2.999.5.71.3.0.3.3.1";
inline constexpr const char* kImplementationVersionName = "KORVA_DCMTK_331";

} // namespace nimbre
