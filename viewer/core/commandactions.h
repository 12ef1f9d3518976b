// The QActions of the command table, one per command (objectName "cmd<number>", data() the
// number), owned by the main window so that their keys work wherever the focus is. Triggers go
// through the router; refresh() is the one place where enabling, checks and texts are updated.
#pragma once

#include "viewer/core/commandrouter.h"

#include <QObject>
#include <map>

class QAction;
class QWidget;

namespace tavion {

class CommandActions : public QObject {
    Q_OBJECT
public:
    CommandActions(QWidget* window, CommandRouter router);

    // The action of `command`, or null for a number outside the table.
    QAction* action(int command) const;
    // The text the action shows when no target replaces it (menus 128 and 129 differ).
    void setBaseText(int command, const QString& text);
    // Asks the router for the state of every command and shows it.
    void refresh();
    // Runs `command` as if it had been chosen, then refreshes; false when nobody ran it.
    bool execute(int command);

private:
    CommandRouter router_;
    std::map<int, QAction*> actions_;
    std::map<int, QString> baseTexts_;
};

} // namespace tavion
