// Routes a command to the first target of a chain that handles it (active view, its document,
// the main frame, then the application-level targets); a command nobody handles is disabled.
#pragma once

#include "viewer/core/commandtarget.h"

#include <functional>
#include <vector>

namespace tavion {

class CommandRouter {
public:
    // The targets to ask, in order, as they are at the moment of asking.
    using Chain = std::function<std::vector<CommandTarget*>()>;

    explicit CommandRouter(Chain chain) : chain_(std::move(chain)) {}

    // False when no target handled `command`.
    bool execute(int command) const;
    // The state given by the first target that handles `command`; disabled when none does.
    CommandState state(int command) const;

private:
    Chain chain_;
};

} // namespace tavion
