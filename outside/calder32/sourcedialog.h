// The Select Source dialog: a list of scanners over a SourceChoice.
#pragma once

#include "scannerchoice.h"

#include <QDialog>

class QListWidget;

namespace calder {

class SourceDialog : public QDialog {
public:
    explicit SourceDialog(SourceChoice& choice, QWidget* parent = nullptr);
    void accept() override;

private:
    SourceChoice& choice_;
    QListWidget* list_;
};

} // namespace calder
