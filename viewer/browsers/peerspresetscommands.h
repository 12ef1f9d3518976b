// The application-level commands of the peer registry and the presets: "Dicom Peers..."
// (32812) and "Windowing Presets..." (32819), always enabled.
#pragma once

#include "viewer/core/commandtarget.h"

namespace tavion {

class PeersPresetsCommands : public CommandTarget {
public:
    bool onCommand(int command) override;
    std::optional<CommandState> commandState(int command) const override;
};

} // namespace tavion
