/*
 * Shows a modal list of scanners as "name  -  description" rows over a SourceChoice it holds by
 * reference, so the choice must outlive the dialog. OK and a double-click both go through the
 * overriding accept, which copies the current row into the choice and confirms it, persisting the
 * name. Cancel changes neither the choice nor the profile.
 */
#include "sourcedialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace calder {

SourceDialog::SourceDialog(SourceChoice& choice, QWidget* parent)
    : QDialog(parent), choice_(choice), list_(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("Select Source"));
    list_->setObjectName(QStringLiteral("scannerList"));
    list_->setMinimumWidth(440);
    for (const ScannerDevice& device : choice.devices())
        list_->addItem(QStringLiteral("%1  -  %2")
                           .arg(QString::fromStdString(device.name), device.description));
    list_->setCurrentRow(choice.selected());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connecting QDialog::accept still dispatches virtually, so a double-click runs the override
    // below.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Sources:"), this));
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

void SourceDialog::accept() {
    // Selecting before confirming makes the remembered name the highlighted row. A row of -1
    // leaves the earlier selection in place, and confirm's false result is ignored.
    choice_.select(list_->currentRow());
    choice_.confirm();
    QDialog::accept();
}

} // namespace calder
