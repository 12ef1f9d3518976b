/*
 * Reads the clock with std::time and formats it through the session log's stamp.
 */
#include "datestamp.h"

#include "platform/sessionlog.h"

namespace nimbre {

std::string dateStampNow() {
    return platform::sessionDateStamp(std::time(nullptr));
}

} // namespace nimbre
