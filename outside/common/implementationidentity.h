// The implementation class UID and version name that the suite's DICOM components announce on
// the wire and write into File Meta Information; both are build settings (see CMakeLists.txt).
#pragma once

namespace korva {

inline constexpr const char* kImplementationClassUid = KORVA_IMPLEMENTATION_CLASS_UID;
inline constexpr const char* kImplementationVersionName = KORVA_IMPLEMENTATION_VERSION_NAME;

} // namespace korva
