// Something that carries out commands: the active view, its document, the main frame and the
// application are asked in that order, the first that handles a command wins.
#pragma once

#include <QString>
#include <optional>

namespace tavion {

struct CommandState {
    bool enabled = true;
    bool checked = false;
    std::optional<QString> text; // replaces the menu text when set
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Carries out `command`; false when this target does not handle it.
    virtual bool onCommand(int command) = 0;
    // The state of `command` when this target handles it, nothing otherwise. A command that
    // no target handles is shown disabled.
    virtual std::optional<CommandState> commandState(int command) const = 0;
};

} // namespace tavion
