// The abstract and transfer syntaxes the provider accepts, and the file name prefix of each
// storage SOP class.
#pragma once

#include <span>
#include <string_view>

namespace nimbre {

struct StorageClass {
    const char* uid;
    const char* prefix;
};

std::span<const StorageClass> storageClasses();
// Transfer syntaxes in the provider's order of preference (native byte order first of the two
// uncompressed little/big endian fallbacks).
std::span<const char* const> acceptedTransferSyntaxes();
// The prefix of a storage class, or "OT" for a class outside the table.
const char* modalityPrefix(std::string_view sopClassUid);

inline constexpr const char* kVerificationSopClass = "1.2.840.10008.1.1";

} // namespace nimbre
