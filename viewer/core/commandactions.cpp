/*
 * Creates one QAction on the window for each command table entry, sends each trigger through the
 * router and copies the router's states onto the actions in refresh. Running a command always
 * refreshes afterwards, so enabling, checks and texts follow the change.
 */
#include "viewer/core/commandactions.h"

#include "viewer/core/commandtable.h"

#include <QAction>
#include <QWidget>

namespace tavion {

CommandActions::CommandActions(QWidget* window, CommandRouter router)
    : QObject(window), router_(std::move(router)) {
    for (const CommandInfo& info : commandTable()) {
        auto* action = new QAction(info.text, window);
        action->setObjectName(QStringLiteral("cmd%1").arg(info.command));
        action->setData(info.command);
        action->setShortcuts(info.shortcuts);
        action->setStatusTip(statusText(info.prompt));
        // A prompt without a second line shows its status text as the tool tip.
        action->setToolTip(toolTipText(info.prompt).isEmpty() ? statusText(info.prompt)
                                                              : toolTipText(info.prompt));
        // Keys work in every window of the frame, also while no menu shows the command.
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        const int command = info.command;
        // The number is copied into the lambda because info is a loop reference that does not
        // outlive the loop.
        connect(action, &QAction::triggered, this, [this, command] { execute(command); });
        actions_[command] = action;
        baseTexts_[command] = info.text;
    }
}

QAction* CommandActions::action(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void CommandActions::setBaseText(int command, const QString& text) {
    baseTexts_[command] = text;
    refresh();
}

void CommandActions::refresh() {
    for (const auto& [command, action] : actions_) {
        const CommandState state = router_.state(command);
        action->setEnabled(state.enabled);
        // Checkability follows the checked state, so an unchecked command shows as a plain item.
        action->setCheckable(state.checked);
        action->setChecked(state.checked);
        // A target's text replaces the base text only for this refresh; baseTexts_ keeps its own
        // value.
        action->setText(state.text.value_or(baseTexts_[command]));
    }
}

bool CommandActions::execute(int command) {
    const bool ran = router_.execute(command);
    refresh();
    return ran;
}

} // namespace tavion
