#include "datestamp.h"

#include <cstdio>

namespace nimbre {

std::string dateStamp(std::time_t when) {
    static const char* const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    std::tm local{};
    localtime_r(&when, &local);
    char text[80];
    std::snprintf(text, sizeof text, "%s, %s %02d, %04d  at %02dh%02dmn",
                  weekdays[local.tm_wday % 7], months[local.tm_mon % 12], local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

std::string dateStampNow() {
    return dateStamp(std::time(nullptr));
}

} // namespace nimbre
