// The peer list string handed to the query/retrieve library: for each peer of section
// "DicomPeers", in order, name*host*port*title followed by a backslash.
#pragma once

#include <QString>

namespace platform {
class Profile;
}

namespace tavion {

// Stops at the first peer without a name; an empty string when there is none.
QString peerListString(const platform::Profile& profile);

} // namespace tavion
