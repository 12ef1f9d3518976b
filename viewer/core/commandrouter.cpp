#include "viewer/core/commandrouter.h"

namespace tavion {

bool CommandRouter::execute(int command) const {
    for (CommandTarget* target : chain_()) {
        // The first target that shows the command disabled keeps it from running at all: an
        // accelerator must not do what the menu refuses.
        const std::optional<CommandState> state = target->commandState(command);
        if (state && !state->enabled)
            return false;
        if (target->onCommand(command))
            return true;
    }
    return false;
}

CommandState CommandRouter::state(int command) const {
    for (CommandTarget* target : chain_()) {
        if (std::optional<CommandState> state = target->commandState(command))
            return *state;
    }
    CommandState nobody;
    nobody.enabled = false;
    return nobody;
}

} // namespace tavion
