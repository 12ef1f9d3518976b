// The viewer's command table: for every command number its menu text, its keys and its prompt
// (status-bar line and tool tip). Menus, toolbar and accelerators are all built from it.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

namespace tavion {

struct CommandInfo {
    int command = 0;
    QString text;                  // menu text, "&" before the mnemonic
    QList<QKeySequence> shortcuts; // the accelerators, first one shown in menus
    QString prompt;                // status text, then "\n" and the tool tip when there is one
};

// Every command of the viewer, recent-file entries included, each once.
const std::vector<CommandInfo>& commandTable();
// The entry of `command`, or null.
const CommandInfo* findCommand(int command);

// The first line of a prompt, shown in the status bar.
QString statusText(const QString& prompt);
// The second line of a prompt, the button's tool tip; empty when there is none.
QString toolTipText(const QString& prompt);

// The number of recent files the File menu lists.
inline constexpr int kRecentFileCount = 5;

} // namespace tavion
