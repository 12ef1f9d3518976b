// The borderless full-screen window behind the installer's dialogs.
#pragma once

#include <QImage>
#include <QWidget>

namespace setup {

class BackgroundWindow : public QWidget {
public:
    BackgroundWindow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_; // drawn once per size, then copied
};

} // namespace setup
