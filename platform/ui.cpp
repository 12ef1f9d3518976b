/*
 * Implements the Ui service on Qt widgets, along with the helpers for filter strings. ui() returns
 * the replacement installed by setUi, or, when there is none, a function-local QtUi built on first
 * use. Each QtUi method first checks that the application is a QApplication. Without one, message
 * boxes print to standard error and return the answer Escape would give, dialogs return their
 * cancel result, and the cursor calls only keep count. File dialogs get their name filters from
 * qtNameFilters, which turns the tab-separated string parsed by parseFileFilter into Qt's
 * "description (patterns)" form.
 */
#include "ui.h"

#include "compressordialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>

namespace platform {
namespace {

// True only when the application object is a QApplication; no application, or a plain
// QCoreApplication, gives false, and widgets cannot be shown then.
bool haveWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// What a box answers when it cannot be shown or is closed without a button: the answer that
// does least (cancel, no), as pressing Escape would.
int quietAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return IDOK;
    case Buttons::YesNo:
        return IDNO;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        break;
    }
    return IDCANCEL;
}

QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        break;
    }
    return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
}

QMessageBox::Icon messageIcon(Icon icon) {
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        break;
    }
    return QMessageBox::Question;
}

class QtUi : public Ui {
public:
    int messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon,
                   QWidget* owner) override {
        // Without widgets the box becomes one stderr line, e.g. "Fendra32: text", and the caller
        // gets the Escape answer, so YesNo returns IDNO.
        if (!haveWidgets()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
            return quietAnswer(buttons);
        }
        // With no owner the active window parents the box; when no window is active that is null
        // and the box is top-level.
        QMessageBox box(messageIcon(icon), title, text, standardButtons(buttons),
                        owner ? owner : QApplication::activeWindow());
        // As on Windows the first button is the default one.
        box.setDefaultButton(buttons == Buttons::Ok || buttons == Buttons::OkCancel
                                 ? QMessageBox::Ok
                                 : QMessageBox::Yes);
        // Qt's button values map back to the Windows numbers; any other result falls back to
        // quietAnswer.
        switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return quietAnswer(buttons);
        }
    }

    void beginWaitCursor() override {
        // The depth is counted even without widgets so that begins and ends stay paired; each
        // begin pushes one override cursor that the matching end pops.
        ++waitDepth_;
        if (haveWidgets())
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }

    void endWaitCursor() override {
        // An end with no open begin is ignored, so the depth never goes below zero and no extra
        // override cursor is restored.
        if (waitDepth_ == 0)
            return;
        --waitDepth_;
        if (haveWidgets())
            QApplication::restoreOverrideCursor();
    }

    void pumpMessages(int rounds) override {
        // Without an application object there is no event queue to process; rounds of zero or less
        // do nothing.
        if (!QCoreApplication::instance())
            return;
        for (int i = 0; i < rounds; ++i)
            QCoreApplication::processEvents();
    }

    FileDialogResult askFileName(const FileDialogRequest& request) override {
        // The empty result is the cancel form: empty path and filterIndex 0.
        if (!haveWidgets())
            return {};
        QFileDialog dialog(request.owner ? request.owner : QApplication::activeWindow(),
                           request.title, request.directory);
        dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        QStringList filters = qtNameFilters(request.filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // An index out of range falls back to the first filter: with three filters, 0 or 4
            // selects filters[0], and 2 selects filters[1].
            int index = request.filterIndex >= 1 && request.filterIndex <= filters.size()
                            ? request.filterIndex
                            : 1;
            dialog.selectNameFilter(filters[index - 1]);
        }
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        // Cancelling, or accepting with nothing selected, gives the cancel result.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        // indexOf gives -1 when the selected filter is not in the list (as when no filters were
        // set); that becomes 0 and then 1, so an accepted dialog reports at least 1.
        int selected = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return {dialog.selectedFiles().first(), selected > 0 ? selected : 1};
    }

    QString askDirectory(const QString& title, const QString& start, QWidget* owner) override {
        if (!haveWidgets())
            return {};
        return QFileDialog::getExistingDirectory(owner ? owner : QApplication::activeWindow(),
                                                 title, start);
    }

    void beep() override {
        if (haveWidgets())
            QApplication::beep();
    }

    std::optional<CompressorChoice> chooseCompressor(const BITMAPINFOHEADER*,
                                                     QWidget* owner) override {
        // Both compressors take any bitmap format, so the format changes nothing in the offer.
        if (!haveWidgets())
            return std::nullopt;
        return showCompressorDialog(owner ? owner : QApplication::activeWindow());
    }

private:
    int waitDepth_ = 0;
};

// Built on the first call and kept until the program exits; used only while no replacement is
// installed.
QtUi& qtUi() {
    static QtUi instance;
    return instance;
}

// Not owned; set by setUi, and null means the Qt service.
Ui* installed = nullptr;

} // namespace

Ui& ui() {
    return installed ? *installed : qtUi();
}

void setUi(Ui* replacement) {
    installed = replacement;
}

std::vector<FileFilter> parseFileFilter(const QString& filter) {
    // For "Images\t*.bmp;*.jpg\tAll\t*.*\t" the split gives Images, *.bmp;*.jpg, All, *.* and an
    // empty last field, which the trailing-tab check removes, leaving two pairs.
    QStringList fields = filter.split('\t');
    if (filter.endsWith('\t'))
        fields.removeLast(); // every field is followed by a tab, the last one too
    std::vector<FileFilter> pairs;
    // Steps by two over the description/pattern pairs; a final description without a pattern field
    // is never visited, so it is dropped.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].isEmpty())
            break; // the empty field after the last tab ends the list
        FileFilter pair{fields[i], {}};
        // Patterns are trimmed, and empty ones, as in "*.bmp;;", are skipped, so a pair can end up
        // with no patterns.
        for (const QString& pattern : fields[i + 1].split(';'))
            if (!pattern.trimmed().isEmpty())
                pair.patterns << pattern.trimmed();
        pairs.push_back(pair);
    }
    return pairs;
}

QStringList qtNameFilters(const QString& filter) {
    QStringList names;
    for (const FileFilter& pair : parseFileFilter(filter)) {
        // "*.*" matches every file on Windows, also one without a dot, as DICOM files often are.
        QStringList patterns = pair.patterns;
        for (QString& pattern : patterns)
            if (pattern == "*.*")
                pattern = "*";
        // Images with *.bmp and *.jpg gives "Images (*.bmp *.jpg)"; a pair without patterns gets
        // "(*)", which matches every file.
        names << pair.description + " (" +
                     (patterns.isEmpty() ? QString("*") : patterns.join(' ')) + ")";
    }
    return names;
}

} // namespace platform
