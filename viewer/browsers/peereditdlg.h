// Dialog 145 "Dicom Peer Parameters": name, host, port and called AE title of one peer.
#pragma once

#include "viewer/browsers/dicomparamsmodel.h"

#include <QDialog>

class QLineEdit;

namespace tavion {

class CPeerEditDlg : public QDialog {
public:
    CPeerEditDlg(const PeerFields& fields, QWidget* parent);
    // The checked fields once the dialog was left with OK.
    const PeerFields& fields() const { return fields_; }
    void accept() override;

private:
    PeerFields fields_;
    QLineEdit* host_;
    QLineEdit* name_;
    QLineEdit* port_;
    QLineEdit* title_;
};

} // namespace tavion
