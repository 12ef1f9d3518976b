// The destination directory as the user types it: the default, the check before it is accepted
// and the form used to build target paths.
#pragma once

#include <string>

namespace setup {

// A directory in the user's home ($HOME/Tavion; /tmp/Tavion without a home).
std::string defaultDestination();
// The message refusing `text`, empty when it is an acceptable destination (not empty, absolute).
std::string destinationError(const std::string& text);
// `text` without trailing "/" (the root stays "/").
std::string normalizedDestination(const std::string& text);

} // namespace setup
