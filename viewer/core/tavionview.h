// CTavionView: one frame of its document's image in a scrollable window, with the interactive
// tools: windowing by right-button drag, zoom, pan, the magnifier, the text overlay, copy,
// printing and cine playback. The pictures come ready-made from the document's image object;
// the view converts each one to a QImage once and paints the exposed part of it.
#pragma once

#include "cinecontroller.h"
#include "commandtarget.h"
#include "subimageselection.h"
#include "windowingdrag.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>
#include <optional>

class QPrinter;

namespace tavion {

class CTavionDoc;

class CTavionView : public QAbstractScrollArea, public CommandTarget {
    Q_OBJECT
public:
    CTavionView(CTavionDoc* document, QWidget* parent = nullptr);
    ~CTavionView() override;

    CTavionDoc* document() const { return document_; }
    // Takes the image's size as the scroll size and fits the child frame (or this window) to it.
    void onInitialUpdate();

    bool onCommand(int command) override;
    std::optional<CommandState> commandState(int command) const override;

    int currentFrame() const { return cine_.currentFrame(); }
    const CineController& cine() const { return cine_; }
    QSize scrollSize() const { return scrollSize_; }
    // Forgets the converted picture, so that the next paint asks the image again.
    void refreshPicture();
    // The current frame fitted to the printer's page and centred, without the overlay.
    // False when the printer cannot be started.
    bool print(QPrinter* printer);
    // Export loops: the progress bar instead of the text overlay, and each frame shown as it
    // is written.
    void setExportProgress(bool shown);
    void showExportFrame(int frame);

    // Subimage mode: each left click adds a point of the selection, drawn as its rectangle.
    bool subimageMode() const { return subimageMode_; }
    void setSubimageMode(bool on);
    SubimageSelection& subimageSelection() { return selection_; }
    const SubimageSelection& subimageSelection() const { return selection_; }

    // Process-wide switches shared by every view.
    static bool panMode();
    static bool overlayOn();

signals:
    void currentFrameChanged(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Pan mode is shared by every view: each one takes up its cursor when the mouse comes in.
    void enterEvent(QEnterEvent* event) override;

private:
    CTavionDoc* document_;
    CineController cine_;
    QSize scrollSize_;
    bool textOverlayShown_ = true;
    bool subimageMode_ = false;
    SubimageSelection selection_;
    bool progressBarShown_ = false;
    QTimer cineTimer_;
    QTimer halfStepTimer_;

    // The current frame's display bitmap and its conversion.
    void* pictureDib_ = nullptr;
    int pictureFrame_ = -1;
    QImage picture_;

    // Windowing drag: the 8-bit linear bitmap (ours), its pixels, and its current colours.
    std::optional<WindowingDrag> windowing_;
    void* liveDib_ = nullptr;
    long liveMax_ = 0;
    QImage liveIndices_;
    QRgb liveColours_[256] = {};
    QImage liveScreen_;
    QPoint crossAt_;
    bool crossShown_ = false;

    bool panDrag_ = false;
    QPoint panPoint_;

    bool magnifying_ = false;
    QPoint magnifierAt_;
    QRect magnifierRect_;

    QPoint offset() const;
    void updateScrollBars();
    void fitFrameToScrollSize();
    void updateCursor();
    // The current frame's display bitmap converted, or a null image when there is none.
    const QImage& picture();
    void frameChosen();

    void drawPicture(QPainter& painter, const QRect& exposed);
    void drawLivePicture(QPainter& painter, const QRect& exposed);
    void drawOverlay(QPainter& painter);
    void drawPlaceholder(QPainter& painter);

    void zoom(int command);
    void toggleZoomType();
    void togglePanMode();
    void toggleOverlay();
    void copyToClipboard();
    void printWithDialog();
    void printPreview();

    void startMovie();
    void stopMovie();
    void cineTick();
    void cineStep();
    void restartCineTimer();
    void toggleMovieBack();
    bool stepFrame(int command);

    bool beginWindowing(QPoint point);
    void moveWindowing(QPoint point, bool shift);
    void endWindowing(QPoint point, bool shift);
    void readLiveColours();
    void freeLiveBitmap();

    void showMagnifier(QPoint point);
    void moveMagnifier(QPoint point);
    void hideMagnifier();
    QRect lensRectAt(QPoint point) const;
};

} // namespace tavion
