// The local date and time as "%A, %B %d, %Y  at %Hh%Mmn" with English names whatever the locale,
// used by the provider's log lines and session header.
#pragma once

#include <ctime>
#include <string>

namespace nimbre {

std::string dateStamp(std::time_t when);
std::string dateStampNow();

} // namespace nimbre
