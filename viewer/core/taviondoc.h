// CTavionDoc: one open DICOM image file. It owns the image object with its frames, window,
// zoom and display bitmaps, the patient name and modality shown with it, and the commands that
// concern the file as a whole. The file itself is never written, except the window kept in its
// preamble.
#pragma once

#include "commandtarget.h"

#include "imagelib/gravon32.h"

#include <QObject>
#include <QString>
#include <memory>

class QMenu;

namespace tavion {

class CTavionDoc : public QObject, public CommandTarget {
    Q_OBJECT
public:
    explicit CTavionDoc(QObject* parent = nullptr);
    ~CTavionDoc() override;

    // An empty document: no frame, the view shows its placeholder picture.
    bool onNewDocument();
    // Loads the file and its stored window; false (logged, no message) when it is no image.
    bool onOpenDocument(const QString& path);
    QString pathName() const { return path_; }
    // The file name, shown in the caption.
    QString title() const { return title_; }
    // Progress texts of the exports replace the caption for a while.
    void setTitle(const QString& title);

    KVT_DicomImage& image() { return *image_; }
    QString patientName() const { return patientName_; }
    QString modality() const { return modality_; }
    // Set while a RAW volume or AVI movie of this document is being written.
    bool isBusy() const { return busy_; }
    void setBusy(bool busy) { busy_ = busy; }

    // Applies a window to the image and tells the views.
    void setWindow(long width, long level);
    // Keeps the window for the document's file; false when it cannot be stored.
    bool saveViewParams(long width, long level) const;

    bool onCommand(int command) override;
    std::optional<CommandState> commandState(int command) const override;

    void dumpToFile();
    void showImageInformation();
    // The presets popup: one item per matching preset, the first ten choosable.
    std::unique_ptr<QMenu> presetsMenu();
    // Applies the k-th matching preset (from 0) and keeps the window for the file.
    void applyPreset(int index);
    // F8: sends the file (or its anonymised copy) to the peer the store dialog names.
    void quickStore();

signals:
    // The image's window changed outside the view: its pictures must be made again.
    void windowChanged();
    void titleChanged(const QString& title);

private:
    std::unique_ptr<KVT_DicomImage> image_;
    QString path_;
    QString title_;
    QString patientName_;
    QString modality_;
    bool busy_ = false;

    void setPath(const QString& path);
    bool presetsAvailable() const;
};

} // namespace tavion
