// For the length of one operation, sends the toolkit's own log output to the engine's error
// stream instead of the process's standard error, at the level the debug switch asks for.
#pragma once

namespace fendra::engine {

class ToolkitLogRoute {
public:
    explicit ToolkitLogRoute(bool debug);
    ~ToolkitLogRoute();
    ToolkitLogRoute(const ToolkitLogRoute&) = delete;
    ToolkitLogRoute& operator=(const ToolkitLogRoute&) = delete;
};

} // namespace fendra::engine
