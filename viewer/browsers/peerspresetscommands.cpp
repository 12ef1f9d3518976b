/*
 * Maps the two command ids to their modal dialogs, and reports any other id as not handled with
 * false or no state.
 */
#include "viewer/browsers/peerspresetscommands.h"

#include "viewer/browsers/dicomparamsdlg.h"
#include "viewer/browsers/presetsdlg.h"
#include "viewer/core/commandids.h"

namespace tavion {

bool PeersPresetsCommands::onCommand(int command)
{
    switch (command) {
    case CmdDicomPeers:
        runDicomPeersDialog();
        return true;
    case CmdWindowingPresets:
        runPresetsDialog();
        return true;
    default:
        return false;
    }
}

std::optional<CommandState> PeersPresetsCommands::commandState(int command) const
{
    if (command == CmdDicomPeers || command == CmdWindowingPresets)
        return CommandState{};
    return std::nullopt;
}

} // namespace tavion
