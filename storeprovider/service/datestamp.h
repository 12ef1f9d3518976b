// The local date and time that ends the provider's log lines, stamped as the session log's
// header is (see platform/sessionlog.h).
#pragma once

#include <string>

namespace nimbre {

std::string dateStampNow();

} // namespace nimbre
