/*
 * Lets the toolkit's network trace be switched per layer. On the first call, a LayerFilter is put
 * in front of every appender the root logger has at that moment. The filter drops network-logger
 * events below warning level unless the switch for their source's layer is on. setNetworkTraces
 * flips the two atomic switches and raises the network logger to trace level whenever either
 * switch is on. Events from other loggers pass through untouched.
 */
#include "networktrace.h"

#include <atomic>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/filter.h>
#include <dcmtk/oflog/spi/logevent.h>
#include <mutex>

namespace nimbre {
namespace {

namespace log4 = dcmtk::log4cplus;

constexpr const char* kNetworkLogger = "dcmtk.dcmnet";

// Atomics because the filter reads them on whichever thread logs, while setNetworkTraces may
// change them at any time.
std::atomic<bool> upperLayerOn{false};
std::atomic<bool> messagesOn{false};

// The toolkit's upper layer lives in its dul*, dcmtrans and dcmlayer sources; everything else
// of the network module (association and message handling) counts as the message trace.
bool fromUpperLayer(const OFString& file) {
    // For example, "/x/dcmnet/libsrc/dulfsm.cc" gives base "dulfsm.cc", which matches "dul". A
    // name without a slash is taken whole.
    const size_t slash = file.rfind('/');
    const OFString base = slash == OFString_npos ? file : file.substr(slash + 1);
    return base.substr(0, 3) == "dul" || base.substr(0, 8) == "dcmtrans" ||
           base.substr(0, 8) == "dcmlayer";
}

class LayerFilter : public log4::spi::Filter {
public:
    log4::spi::FilterResult decide(const log4::spi::InternalLoggingEvent& event) const override {
        // Comparing the first 12 characters (the length of kNetworkLogger) also catches its child
        // loggers. NEUTRAL leaves warnings, errors and other loggers to the appender's own
        // filters.
        if (event.getLogLevel() >= log4::WARN_LOG_LEVEL ||
            event.getLoggerName().substr(0, 12) != kNetworkLogger)
            return log4::spi::NEUTRAL;
        const bool on = fromUpperLayer(event.getFile()) ? upperLayerOn.load() : messagesOn.load();
        return on ? log4::spi::NEUTRAL : log4::spi::DENY;
    }
};

void installFilter() {
    OFLog::getLogger(kNetworkLogger); // makes sure the default configuration exists
    log4::SharedAppenderPtrList appenders = log4::Logger::getRoot().getAllAppenders();
    for (log4::SharedAppenderPtrList::iterator it = appenders.begin(); it != appenders.end();
         ++it) {
        // Each appender gets its own LayerFilter, chained in front of any filter it already had,
        // so that filter still decides what LayerFilter leaves NEUTRAL.
        log4::spi::FilterPtr filter(new LayerFilter);
        if ((*it)->getFilter())
            filter->appendFilter((*it)->getFilter());
        (*it)->setFilter(filter);
    }
}

} // namespace

void setNetworkTraces(bool upperLayer, bool messages) {
    static std::once_flag installed;
    // Installed once only; appenders added to the root logger after the first call get no
    // LayerFilter.
    std::call_once(installed, installFilter);
    upperLayerOn = upperLayer;
    messagesOn = messages;
    // The level is the first gate: at WARN level no trace events are made at all. With only one
    // switch on, the level is TRACE and the filter denies the other layer's events.
    OFLog::getLogger(kNetworkLogger)
        .setLogLevel(upperLayer || messages ? OFLogger::TRACE_LOG_LEVEL : OFLogger::WARN_LOG_LEVEL);
}

} // namespace nimbre
