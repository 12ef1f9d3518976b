/*
 * Redirects the toolkit's log output for the lifetime of a ToolkitLogRoute. The constructor
 * attaches an appender that writes to errStream to the toolkit's root logger, stops its events
 * from passing up to the process root, and sets the network and data loggers to debug or warning
 * level. The destructor undoes those three steps.
 */
#include "queryretrieve/engine/toolkitlogroute.h"

#include "queryretrieve/engine/enginelog.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/layout.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <cstdio>

namespace fendra::engine {

namespace log4 = dcmtk::log4cplus;

namespace {

const char* const kRouteName = "fendra-engine-stream";

// Formats each toolkit event with its level and writes it whole to the engine's error stream.
class EngineStreamAppender : public log4::Appender {
public:
    EngineStreamAppender() {
        setName(kRouteName);
        layout.reset(new log4::PatternLayout("%P: %m%n"));
    }
    ~EngineStreamAppender() override { destructorImpl(); }
    void close() override {}

protected:
    void append(const log4::spi::InternalLoggingEvent& event) override {
        log4::tostringstream text;
        layout->formatAndAppend(text, event);
        OFSTRINGSTREAM_GETOFSTRING(text, line)
        std::fputs(line.c_str(), errStream());
        std::fflush(errStream());
    }
};

log4::Logger toolkitLogger() { return log4::Logger::getInstance("dcmtk"); }

} // namespace

ToolkitLogRoute::ToolkitLogRoute(bool debug) {
    log4::Logger root = toolkitLogger();
    // The appender carries kRouteName, the name the destructor uses to remove it again.
    root.addAppender(log4::SharedAppenderPtr(new EngineStreamAppender));
    root.setAdditivity(false);
    const log4::LogLevel level = debug ? log4::DEBUG_LOG_LEVEL : log4::WARN_LOG_LEVEL;
    log4::Logger::getInstance("dcmtk.dcmnet").setLogLevel(level);
    log4::Logger::getInstance("dcmtk.dcmdata").setLogLevel(level);
}

// Removes the appender by the name set in its constructor and resets both levels to unset, so they
// inherit from their parent logger again.
ToolkitLogRoute::~ToolkitLogRoute() {
    log4::Logger root = toolkitLogger();
    root.removeAppender(kRouteName);
    root.setAdditivity(true);
    log4::Logger::getInstance("dcmtk.dcmnet").setLogLevel(log4::NOT_SET_LOG_LEVEL);
    log4::Logger::getInstance("dcmtk.dcmdata").setLogLevel(log4::NOT_SET_LOG_LEVEL);
}

} // namespace fendra::engine
