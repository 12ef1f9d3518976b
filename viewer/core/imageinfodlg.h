// CImageInfoDlg (dialog 132): the read-only facts of an image with one OK button.
#pragma once

#include "imageinformation.h"

#include <QDialog>

namespace tavion {

class CImageInfoDlg : public QDialog {
public:
    explicit CImageInfoDlg(const ImageInformation& information, QWidget* parent = nullptr);
};

} // namespace tavion
