// `CTrayIcon`: the provider's icon in the system tray with its tooltip and popup menu. The icon
// is chosen by resource number (103, 104, 105), which also picks the tooltip; 0 removes it.
#pragma once

#include <QObject>
#include <QSystemTrayIcon>

class QMenu;
class QWidget;

namespace nimbre {

class CTrayIcon : public QObject {
    Q_OBJECT
public:
    // `menu` is the tray menu (resource 3); its first item is the default one.
    CTrayIcon(int menuResource, QMenu* menu, QObject* parent = nullptr);

    // The window brought to the foreground before the menu shows.
    void setNotificationWindow(QWidget* window) { window_ = window; }
    void setIcon(int number);
    int iconNumber() const { return number_; }
    QString toolTip() const { return toolTip_; }
    int menuResource() const { return menuResource_; }
    static bool trayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

    // A left click shows the menu at the cursor; a double click runs its first item.
    void handleNotification(QSystemTrayIcon::ActivationReason reason);

private:
    int menuResource_;
    QMenu* menu_;
    QWidget* window_ = nullptr;
    QSystemTrayIcon icon_;
    int number_ = 0;
    QString toolTip_;
};

// The picture of icon 103 (grey), 104 (green) or 105 (orange); 2 is the program's own icon.
QIcon providerIcon(int number);

} // namespace nimbre
