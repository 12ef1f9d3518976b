// Dialog 100, About Tavion: name and version, the JPEG acknowledgement, the program icon and the
// About picture (141) centred across the dialog.
#pragma once

#include <QDialog>

class QLabel;

namespace tavion {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreBitmap();
    QLabel* bitmap_;
};

} // namespace tavion
