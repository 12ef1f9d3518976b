/*
 * Displays one document's current frame in a scroll area and turns mouse, wheel, key and menu
 * commands into zoom, panning, frame stepping, cine playback, live windowing, a magnifier lens,
 * subimage selection, copying and printing. The frame is converted once into an RGB32 picture
 * cached by bitmap handle and frame number; refreshPicture drops that cache, and painting and
 * printing both go through picture(). During a right-button drag, a linear 8-bit bitmap of the
 * frame is recoloured from its palette on each move, and the window reaches the document only on
 * release. Cine playback uses a timer whose tick steps once and schedules a second step half an
 * interval later. Pan mode and the overlay switch are file-level flags shared by every view.
 */
#include "tavionview.h"

#include "appsettings.h"
#include "artwork.h"
#include "avibuild.h"
#include "commandids.h"
#include "overlaytext.h"
#include "saveas.h"
#include "subimagecommands.h"
#include "taviondoc.h"
#include "zoomstep.h"

#include "imagelib/gravon32.h"
#include "platform/bitmap.h"
#include "platform/devicecontext.h"
#include "platform/dibimage.h"
#include "platform/globalmem.h"
#include "platform/ui.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstring>

namespace tavion {
namespace {

// Same shape as the document's states: enabled, an optional check mark, and no third value.
CommandState enabledState(bool enabled, bool checked = false) {
    return {enabled, checked, std::nullopt};
}

// Shared by all views: toggling pan or overlay in one view changes it for every other view at its
// next use.
bool gPanMode = false;
bool gOverlay = true;

const QColor kOverlayGreen(0, 255, 0);

// Movie direction kept in the settings, on by default; read whenever a view or its cine state is
// created.
bool movieBackSetting() {
    return profile().readInt(kSettingsSection, "MovieBack", 1) != 0;
}

// Cursors of the drags and modes, in place of the cursor resources 130, 133 and 134.
QCursor windowingCursor() {
    return QCursor(Qt::SizeAllCursor);
}
QCursor panCursor() {
    return QCursor(Qt::OpenHandCursor);
}
QCursor subimageCursor() {
    return QCursor(Qt::CrossCursor);
}
const QColor kSelectionBlue(0, 0, 255);

// Bitmap 154, shown for an empty document or a frame that cannot be shown, at its own size.
QSize placeholderSize() {
    // The device-independent size gives the logical size even for a high-DPI pixmap.
    return placeholderBitmap().deviceIndependentSize().toSize();
}

// A packed bitmap behind a file header: what "image/bmp" holds everywhere.
QByteArray bmpFileBytes(void* dib) {
    // Returns empty when the block is smaller than an info header or cannot be locked.
    const std::size_t size = platform::globalSize(dib);
    if (size < sizeof(platform::BITMAPINFOHEADER))
        return {};
    const auto* bytes = static_cast<const char*>(platform::globalLock(dib));
    if (!bytes)
        return {};
    platform::BITMAPINFOHEADER info{};
    std::memcpy(&info, bytes, sizeof info);
    platform::BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    header.bfSize = static_cast<std::uint32_t>(sizeof header + size);
    // The pixel offset skips the file header, the info header and the colour table; e.g. a 40-byte
    // info header with 256 colours puts the pixels at the file header size plus 40 plus 1024.
    header.bfOffBits = static_cast<std::uint32_t>(
        sizeof header + info.biSize + kvGetDibNumColors(dib) * sizeof(platform::RGBQUAD));
    QByteArray file(reinterpret_cast<const char*>(&header), sizeof header);
    file.append(bytes, static_cast<qsizetype>(size));
    // The lock is released only after the bytes have been copied into the array.
    platform::globalUnlock(dib);
    return file;
}

// A null document counts as having no frames, so the member initialiser can use this before any
// check.
int imageFrameCount(CTavionDoc* document) {
    return document ? document->image().GetNumber() : 0;
}

} // namespace

CTavionView::CTavionView(CTavionDoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document),
      cine_(imageFrameCount(document), movieBackSetting()) {
    setFrameShape(QFrame::NoFrame);
    // Every paint covers what it exposes (pictures, then background bands), so Qt need not
    // fill the viewport first: a windowing move then costs one pass over the window's pixels.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, which is when drags,
    // panning and the magnifier need them.
    viewport()->setMouseTracking(false);
    // Precise timers keep the cine pace close to the requested interval.
    cineTimer_.setTimerType(Qt::PreciseTimer);
    halfStepTimer_.setTimerType(Qt::PreciseTimer);
    // Single-shot, so each tick arms the half-step at most once.
    halfStepTimer_.setSingleShot(true);
    connect(&cineTimer_, &QTimer::timeout, this, &CTavionView::cineTick);
    connect(&halfStepTimer_, &QTimer::timeout, this, &CTavionView::cineStep);
    if (document_)
        connect(document_, &CTavionDoc::windowChanged, this, [this] {
            refreshPicture();
            viewport()->update();
        });
}

CTavionView::~CTavionView() {
    freeLiveBitmap();
}

bool CTavionView::panMode() {
    return gPanMode;
}
bool CTavionView::overlayOn() {
    return gOverlay;
}

// Scroll position in picture pixels; adding it to a viewport point gives picture coordinates.
QPoint CTavionView::offset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Runs once the document is loaded. It rebuilds the cine state for the real frame count and sizes
// the scroll area to the displayed image, or for an empty one to the placeholder plus 20 pixels
// each way, then fits the frame around it.
void CTavionView::onInitialUpdate() {
    cine_ = CineController(imageFrameCount(document_), movieBackSetting());
    KVT_DicomImage& image = document_->image();
    QSize size(image.GetDisplayWidth(), image.GetDisplayHeight());
    if (size.isEmpty())
        size = placeholderSize() + QSize(20, 20);
    scrollSize_ = size;
    updateScrollBars();
    fitFrameToScrollSize();
    updateCursor();
}

void CTavionView::fitFrameToScrollSize() {
    // Resizes the enclosing MDI subwindow if there is one, else the view itself, so that the
    // picture shows at full size.
    QWidget* frame = this;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            frame = sub;
            break;
        }
    // The frame's own borders and caption are its contents margins; the view has none, and its
    // scroll bars go once the viewport holds the whole picture.
    const QMargins borders = frame == this ? QMargins() : frame->contentsMargins();
    // E.g. a 512x512 picture in a frame with 4-pixel sides and a 28-pixel top margin gives
    // 520x544.
    frame->resize(scrollSize_ +
                  QSize(borders.left() + borders.right(), borders.top() + borders.bottom()));
    updateScrollBars();
}

void CTavionView::updateScrollBars() {
    // A picture that fits without scroll bars needs none, even while they still take room.
    const bool fits = scrollSize_.width() <= contentsRect().width() &&
                      scrollSize_.height() <= contentsRect().height();
    const QSize area = fits ? scrollSize_ : viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, scrollSize_.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    // Arrow steps are a tenth of the visible extent, at least one pixel.
    horizontalScrollBar()->setSingleStep(std::max(1, area.width() / 10));
    verticalScrollBar()->setRange(0, std::max(0, scrollSize_.height() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(std::max(1, area.height() / 10));
}

void CTavionView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Painting reads offset() on every pass, so scrolling only needs a repaint, not a pixel shift.
void CTavionView::scrollContentsBy(int, int) {
    viewport()->update();
}

void CTavionView::enterEvent(QEnterEvent* event) {
    QAbstractScrollArea::enterEvent(event);
    updateCursor();
}

void CTavionView::updateCursor() {
    // While windowing, the drag cursor stays; subimage mode takes precedence over pan mode.
    if (windowing_)
        return;
    if (subimageMode_)
        viewport()->setCursor(subimageCursor());
    else if (gPanMode)
        viewport()->setCursor(panCursor());
    else
        viewport()->unsetCursor();
}

void CTavionView::refreshPicture() {
    // The cache keys are cleared too, so picture() converts again even if the library returns the
    // same handle.
    pictureDib_ = nullptr;
    pictureFrame_ = -1;
    picture_ = QImage();
}

const QImage& CTavionView::picture() {
    // An empty document has no frame to ask for (the image library would log the attempt).
    void* dib = cine_.frameCount() > 0 ? document_->image().GetHDib(cine_.currentFrame()) : nullptr;
    if (!dib) {
        refreshPicture();
        return picture_;
    }
    // Reconversion happens only when the handle or frame changed or the cache was dropped, so each
    // frame is converted once per step.
    if (dib != pictureDib_ || pictureFrame_ != cine_.currentFrame() || picture_.isNull()) {
        picture_ = platform::dibImage(dib).convertToFormat(QImage::Format_RGB32);
        pictureDib_ = dib;
        pictureFrame_ = cine_.currentFrame();
    }
    return picture_;
}

// ---- Drawing

void CTavionView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    // Only what no picture covers gets the background.
    const QSize covered = windowing_ ? liveIndices_.size() : picture().size();
    const QRegion background =
        QRegion(exposed) - QRect(-offset(), covered.isEmpty() ? QSize(0, 0) : covered);
    for (const QRect& band : background)
        painter.fillRect(band, palette().color(QPalette::Base));
    if (windowing_) {
        drawLivePicture(painter, exposed);
        return;
    }
    drawPicture(painter, exposed);
}

void CTavionView::drawPlaceholder(QPainter& painter) {
    painter.drawPixmap(QPoint(0, 0), placeholderBitmap());
}

void CTavionView::drawPicture(QPainter& painter, const QRect& exposed) {
    const QImage& image = picture();
    // With no displayable frame, a running movie is stopped and the placeholder is drawn instead.
    if (image.isNull()) {
        if (cine_.running())
            stopMovie();
        drawPlaceholder(painter);
        return;
    }
    const QPoint scroll = offset();
    // The exposed area is in viewport coordinates; shifted by the scroll, it selects the part of
    // the picture to draw, clipped to the picture.
    const QRect source = exposed.translated(scroll).intersected(image.rect());
    if (!source.isEmpty())
        painter.drawImage(source.topLeft() - scroll, image, source);
    if (gOverlay) {
        painter.save();
        // The overlay is drawn in picture coordinates, so it scrolls with the image.
        painter.translate(-scroll);
        drawOverlay(painter);
        painter.restore();
    }
    if (magnifying_) {
        // The magnifier draws through the platform layer on the same painter, reading from the
        // cached frame handle; the lens bounds it reports, with exclusive right and bottom edges
        // made inclusive, are kept so the next move repaints exactly that square.
        platform::DeviceContext dc(&painter, platform::DeviceKind::Screen);
        const QPoint source = magnifierAt_ + scroll;
        platform::RECT lens{};
        kvMagnifyDib(&dc, {magnifierAt_.x(), magnifierAt_.y()}, {source.x(), source.y()},
                     appSettings().magSize, appSettings().magFactor / 100.0, pictureDib_, nullptr,
                     &lens);
        magnifierRect_ =
            QRect(QPoint(lens.left, lens.top), QPoint(lens.right - 1, lens.bottom - 1));
    }
}

void CTavionView::drawOverlay(QPainter& painter) {
    KVT_DicomImage& image = document_->image();
    if (textOverlayShown_) {
        long width = 0;
        long level = 0;
        image.GetWindowing(width, level);
        QFont font = QApplication::font();
        int height = QFontInfo(font).pixelSize();
        // The overlay font is three pixels smaller than the application font when that font is
        // taller than three pixels.
        if (height > 3)
            height -= 3;
        font.setPixelSize(height);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(kOverlayGreen);
        const OverlayFacts facts{document_->patientName(),
                                 document_->modality(),
                                 image.IsGrayscaleImage() != 0,
                                 width,
                                 level,
                                 cine_.currentFrame(),
                                 cine_.frameCount()};
        for (const OverlayLine& line : overlayLines(facts))
            painter.drawText(QRect(10, line.y, 4096, 4096), Qt::AlignLeft | Qt::AlignTop,
                             line.text);
    }
    // Selection points are stored in image pixels and scaled by the zoom factor, as are the
    // subimage sizes; e.g. point (50,40) with a 64x64 subimage at zoom 2 draws at (100,80),
    // 128x128.
    if (selection_.count() > 0) {
        double factor = 1.0;
        ZoomType type = ZoomDuplicate;
        image.GetZoom(factor, type);
        const SubimageParams& params = subimageParams();
        painter.save();
        painter.setPen(kSelectionBlue);
        painter.setBrush(Qt::NoBrush);
        for (const QPoint& point : selection_.points())
            painter.drawRect(QRectF(point.x() * factor, point.y() * factor,
                                    params.width * factor, params.height * factor));
        painter.restore();
    }
    if (progressBarShown_) {
        painter.setPen(kOverlayGreen);
        painter.setBrush(Qt::black);
        // A 50x10 outline at (10,10); the fill grows from its left edge by progressBarFill pixels.
        painter.drawRect(QRect(QPoint(10, 10), QPoint(59, 19)));
        const int fill = progressBarFill(cine_.currentFrame(), cine_.frameCount());
        if (fill > 0) {
            painter.setBrush(kOverlayGreen);
            // Minus one because a QRect's bottom-right corner is inclusive: a fill of 25 covers x
            // 10 to 34.
            painter.drawRect(QRect(QPoint(10, 10), QPoint(10 + fill - 1, 19)));
        }
    }
}

void CTavionView::drawLivePicture(QPainter& painter, const QRect& exposed) {
    const QPoint scroll = offset();
    const QRect source = exposed.translated(scroll).intersected(liveIndices_.rect());
    if (!source.isEmpty()) {
        // Only the exposed part is looked up in the current colours, so that a move costs the
        // window's pixels, not the bitmap's.
        if (liveScreen_.width() < source.width() || liveScreen_.height() < source.height())
            liveScreen_ =
                QImage(source.size().expandedTo(liveScreen_.size()), QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y) {
            const uchar* in = liveIndices_.constScanLine(source.y() + y) + source.x();
            auto* out = reinterpret_cast<QRgb*>(liveScreen_.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                out[x] = liveColours_[in[x]];
        }
        painter.drawImage(source.topLeft() - scroll, liveScreen_,
                          QRect(QPoint(0, 0), source.size()));
    }
    // A small cross marks the press point until the first move.
    if (crossShown_) {
        painter.setPen(kOverlayGreen);
        const QPoint c = crossAt_;
        painter.drawLine(c + QPoint(-4, -4), c + QPoint(4, 4));
        painter.drawLine(c + QPoint(4, -4), c + QPoint(-4, 4));
    }
}

// ---- Commands

bool CTavionView::onCommand(int command) {
    // Most actions are skipped while the document is exporting, but the command still counts as
    // handled.
    const bool busy = document_->isBusy();
    switch (command) {
    case CmdZoomIn:
    case CmdZoomOut:
    case CmdNoZoom:
        zoom(command);
        return true;
    case CmdDuplicatedZoom:
        if (!busy && !document_->image().IsPaletteImage())
            toggleZoomType();
        return true;
    case CmdPanMode:
        if (!busy)
            togglePanMode();
        return true;
    case CmdOverlay:
        toggleOverlay();
        return true;
    case CmdCopy:
        if (!busy)
            copyToClipboard();
        return true;
    case CmdPrint:
        printWithDialog();
        return true;
    case CmdPrintPreview:
        printPreview();
        return true;
    case CmdFirstImage:
    case CmdPreviousImage:
    case CmdNextImage:
    case CmdLastImage:
        stepFrame(command);
        return true;
    case CmdMovie:
        if (cine_.movieEnabled(busy)) {
            if (cine_.running())
                stopMovie();
            else
                startMovie();
        }
        return true;
    case CmdSpeedOn:
        if (!busy && cine_.speedOn())
            restartCineTimer();
        return true;
    case CmdSpeedOff:
        if (!busy && cine_.speedOff())
            restartCineTimer();
        return true;
    case CmdMovieBack:
        if (cine_.movieBackEnabled(busy))
            toggleMovieBack();
        return true;
    case CmdBuildAvi:
        if (buildAviEnabled(*document_))
            buildAviFile(*this);
        return true;
    case CmdSaveAs:
        saveAs(*this);
        return true;
    default:
        // Every other command goes to the subimage commands, which report whether they handled it.
        return onSubimageCommand(*this, command);
    }
}

std::optional<CommandState> CTavionView::commandState(int command) const {
    // Follows onCommand's busy rules so that a menu state and its action agree; the check marks
    // show duplicate zoom, pan, overlay, a running movie and the movie direction.
    const bool busy = document_->isBusy();
    KVT_DicomImage& image = document_->image();
    switch (command) {
    case CmdZoomIn:
    case CmdZoomOut:
    case CmdNoZoom:
    case CmdPrint:
    case CmdPrintPreview:
        return enabledState(true);
    case CmdDuplicatedZoom: {
        double factor = 1.0;
        ZoomType type = ZoomDuplicate;
        image.GetZoom(factor, type);
        return enabledState(!busy && !image.IsPaletteImage(), type == ZoomDuplicate);
    }
    case CmdPanMode:
        return enabledState(!busy, gPanMode);
    case CmdOverlay:
        return enabledState(true, gOverlay);
    case CmdCopy:
        // Copy needs an existing frame bitmap, the same test copyToClipboard makes.
        return enabledState(!busy && cine_.frameCount() > 0 &&
                            image.GetHDib(cine_.currentFrame()) != nullptr);
    case CmdFirstImage:
    case CmdPreviousImage:
    case CmdNextImage:
    case CmdLastImage:
        return enabledState(cine_.stepEnabled(command, busy));
    case CmdMovie:
        return enabledState(cine_.movieEnabled(busy), cine_.running());
    case CmdSpeedOn:
        return enabledState(cine_.speedOnEnabled(busy));
    case CmdSpeedOff:
        return enabledState(cine_.speedOffEnabled(busy));
    case CmdMovieBack:
        return enabledState(cine_.movieBackEnabled(busy), cine_.movieBack());
    case CmdBuildAvi:
        return enabledState(buildAviEnabled(*document_));
    case CmdSaveAs:
        return enabledState(true);
    default:
        return subimageCommandState(*this, command);
    }
}

void CTavionView::zoom(int command) {
    // The zoom commands and Ctrl+wheel both come here; the zoom type is kept, and only the factor
    // changes through zoomAfter with the configured step.
    KVT_DicomImage& image = document_->image();
    double factor = 1.0;
    ZoomType type = ZoomDuplicate;
    image.GetZoom(factor, type);
    const ZoomCommand which = command == CmdZoomIn    ? ZoomCommand::In
                              : command == CmdZoomOut ? ZoomCommand::Out
                                                      : ZoomCommand::None;
    // Every paint covers the whole exposed area, so a smaller picture leaves nothing behind
    // and no change needs erasing first.
    image.SetZoom(zoomAfter(which, factor, appSettings().zoomFactor), type);
    // The scroll area follows the new displayed size before the picture is rebuilt under a wait
    // cursor.
    scrollSize_ = QSize(image.GetDisplayWidth(), image.GetDisplayHeight());
    updateScrollBars();
    {
        platform::WaitCursor wait;
        refreshPicture();
        picture();
    }
    viewport()->update();
}

void CTavionView::toggleZoomType() {
    KVT_DicomImage& image = document_->image();
    double factor = 1.0;
    ZoomType type = ZoomDuplicate;
    image.GetZoom(factor, type);
    // Switches between duplicating and interpolating at the same factor, then rebuilds the
    // picture.
    image.SetZoom(factor, type == ZoomDuplicate ? ZoomInterpolate : ZoomDuplicate);
    {
        platform::WaitCursor wait;
        refreshPicture();
        picture();
    }
    viewport()->update();
}

void CTavionView::setSubimageMode(bool on) {
    // Entering or leaving subimage mode turns pan mode off for all views.
    if (gPanMode)
        gPanMode = false;
    subimageMode_ = on;
    updateCursor();
}

void CTavionView::togglePanMode() {
    gPanMode = !gPanMode;
    updateCursor();
}

void CTavionView::toggleOverlay() {
    gOverlay = !gOverlay;
    viewport()->update();
    // The whole top-level window is repainted as well as the viewport.
    if (window())
        window()->update();
}

void CTavionView::copyToClipboard() {
    // The clipboard gets the frame twice: as an image from a device bitmap and as BMP file bytes
    // under image/bmp. The temporary bitmap and palette are deleted after the clipboard has taken
    // its data.
    void* dib = cine_.frameCount() > 0 ? document_->image().GetHDib(cine_.currentFrame()) : nullptr;
    if (!dib) {
        platform::ui().messageBox(QStringLiteral("Copy operation failed"),
                                  QString::fromLatin1(kProgramName), platform::Buttons::Ok,
                                  platform::Icon::Warning, this);
        return;
    }
    platform::HBITMAP bitmap = nullptr;
    platform::HPALETTE palette = nullptr;
    platform::DeviceContext screen;
    if (!kvMakeBitmapAndPalette(&screen, dib, &bitmap, &palette)) {
        platform::ui().messageBox(QStringLiteral("Copy operation failed"),
                                  QString::fromLatin1(kProgramName), platform::Buttons::Ok,
                                  platform::Icon::Warning, this);
        return;
    }
    platform::WaitCursor wait;
    auto* data = new QMimeData;
    data->setImageData(*platform::bitmapImage(bitmap));
    data->setData(QStringLiteral("image/bmp"), bmpFileBytes(dib));
    // The clipboard owns the mime data from here on.
    QGuiApplication::clipboard()->setMimeData(data);
    platform::deleteBitmap(bitmap);
    platform::deletePalette(palette);
}

// ---- Printing

bool CTavionView::print(QPrinter* printer) {
    QPainter painter(printer);
    if (!painter.isActive())
        return false;
    const QImage& image = picture();
    // With no frame, the placeholder is printed at the page origin.
    if (image.isNull()) {
        drawPlaceholder(painter);
        return true;
    }
    // Fits the picture to the page keeping its shape in physical units, correcting for unequal
    // horizontal and vertical dpi, then centres it; e.g. a 400x600 picture on a 4800x6600 page at
    // 600 dpi gets a height of 6600, a width of 4400 and a left margin of 200.
    const long pageWidth = painter.device()->width();
    const long pageHeight = painter.device()->height();
    const long dx = printer->logicalDpiX();
    const long dy = printer->logicalDpiY();
    const long w = image.width();
    const long h = image.height();
    long printedWidth = 0;
    long printedHeight = 0;
    if (w < h) {
        printedHeight = pageHeight;
        printedWidth = w * pageHeight * dx / (h * dy);
    } else {
        printedWidth = pageWidth;
        printedHeight = dy * pageWidth * h / (dx * w);
    }
    const QRect target(static_cast<int>((pageWidth - printedWidth) / 2),
                       static_cast<int>((pageHeight - printedHeight) / 2),
                       static_cast<int>(printedWidth), static_cast<int>(printedHeight));
    painter.drawImage(target, image);
    return true;
}

void CTavionView::printWithDialog() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        print(&printer);
}

void CTavionView::printPreview() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, this);
    // The preview asks for pages as it needs them; each request prints into the printer it
    // supplies.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { print(target); });
    dialog.exec();
}

// ---- Frames and cine

void CTavionView::setExportProgress(bool shown) {
    // During an export the text overlay makes way for the progress bar, and it comes back
    // afterwards.
    textOverlayShown_ = !shown;
    progressBarShown_ = shown;
    viewport()->update();
}

void CTavionView::showExportFrame(int frame) {
    // Exports call this to show each frame as it is written; the cached picture is dropped and
    // rebuilt at the next paint.
    cine_.goTo(frame);
    refreshPicture();
    viewport()->update();
    emit currentFrameChanged(cine_.currentFrame());
}

void CTavionView::frameChosen() {
    {
        // The picture is built at once under a wait cursor, so its cost falls on the step rather
        // than on the paint.
        platform::WaitCursor wait;
        picture();
    }
    viewport()->update();
    emit currentFrameChanged(cine_.currentFrame());
}

bool CTavionView::stepFrame(int command) {
    // Returns false, redrawing nothing, when the controller refuses the step.
    if (!cine_.applyStep(command, document_->isBusy()))
        return false;
    frameChosen();
    return true;
}

void CTavionView::startMovie() {
    cine_.start();
    // The text overlay yields to the progress bar while the movie runs; nothing is repainted here,
    // and the first tick draws.
    textOverlayShown_ = false;
    progressBarShown_ = true;
    cineTimer_.start(cine_.interval());
}

void CTavionView::stopMovie() {
    // Both timers stop, so a pending half-step cannot advance after the stop.
    cineTimer_.stop();
    halfStepTimer_.stop();
    cine_.stop();
    textOverlayShown_ = true;
    progressBarShown_ = false;
    viewport()->update();
}

void CTavionView::restartCineTimer() {
    // A changed speed applies at once; a stopped movie uses the new interval at its next start.
    if (cine_.running())
        cineTimer_.start(cine_.interval());
}

void CTavionView::cineTick() {
    cineStep();
    // The second step of the tick comes half an interval later, without blocking the loop.
    if (cine_.running())
        halfStepTimer_.start(cine_.interval() / 2);
}

void CTavionView::cineStep() {
    // A half-step that fires after the movie has stopped does nothing.
    if (!cine_.running())
        return;
    KVT_DicomImage& image = document_->image();
    // The raw frame left behind is released; its display bitmap stays cached.
    image.UnloadData(cine_.currentFrame());
    cine_.advance();
    if (picture().isNull())
        stopMovie();
    // repaint rather than update draws each frame at once, so fast playback shows every frame.
    viewport()->repaint();
    emit currentFrameChanged(cine_.currentFrame());
}

void CTavionView::toggleMovieBack() {
    cine_.setMovieBack(!cine_.movieBack());
    // The direction is kept in the settings, so views created later start with it.
    profile().writeInt(kSettingsSection, "MovieBack", cine_.movieBack() ? 1 : 0);
}

// ---- Windowing drag

bool CTavionView::beginWindowing(QPoint point) {
    // Starts a right-button drag; only grayscale frames qualify. It fetches a linear 8-bit bitmap
    // of the current frame and fails, freeing it, unless the converted image is indexed; the
    // starting window and press point go into windowing_, whose windowAt derives every later
    // window from the pointer.
    KVT_DicomImage& image = document_->image();
    if (!image.IsGrayscaleImage())
        return false;
    long width = 0;
    long level = 0;
    image.GetWindowing(width, level);
    {
        platform::WaitCursor wait;
        liveDib_ = image.GetLinearHDib(cine_.currentFrame());
    }
    if (!liveDib_)
        return false;
    long minValue = 0;
    // Only the maximum is kept, for every raw windowing call of the drag.
    image.GetPixelBoundaries(minValue, liveMax_);
    liveIndices_ = platform::dibImage(liveDib_);
    if (liveIndices_.format() != QImage::Format_Indexed8) {
        freeLiveBitmap();
        return false;
    }
    windowing_.emplace(point, Window{width, level});
    // The current window is applied first, so the live picture starts out like the displayed one.
    kvChangeRawWindowing(liveDib_, width, level, liveMax_);
    readLiveColours();
    crossAt_ = point;
    crossShown_ = true;
    viewport()->repaint();
    return true;
}

void CTavionView::readLiveColours() {
    // Copies up to 256 entries of the colour table that follows the info header into liveColours_,
    // the lookup drawLivePicture uses for each index.
    const auto* bytes = static_cast<const std::uint8_t*>(platform::globalLock(liveDib_));
    if (!bytes)
        return;
    platform::BITMAPINFOHEADER info{};
    std::memcpy(&info, bytes, sizeof info);
    const unsigned colours = std::min<unsigned>(kvGetDibNumColors(liveDib_), 256);
    const auto* table = reinterpret_cast<const platform::RGBQUAD*>(bytes + info.biSize);
    for (unsigned i = 0; i < colours; ++i)
        liveColours_[i] = qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
    platform::globalUnlock(liveDib_);
}

void CTavionView::moveWindowing(QPoint point, bool shift) {
    // Each move reapplies the window to the live bitmap, rereads its palette and repaints at once.
    const Window window = windowing_->windowAt(point, shift);
    kvChangeRawWindowing(liveDib_, window.width, window.level, liveMax_);
    readLiveColours();
    crossShown_ = false;
    viewport()->repaint();
}

void CTavionView::endWindowing(QPoint point, bool shift) {
    // The window comes from the release point and is set on the image directly, not through
    // setWindow, so no windowChanged is emitted; this view drops its own picture instead.
    const Window window = windowing_->windowAt(point, shift);
    windowing_.reset();
    freeLiveBitmap();
    document_->image().SetWindowing(window.width, window.level);
    // A file that cannot keep the window (read-only) keeps it for this session only.
    document_->saveViewParams(window.width, window.level);
    refreshPicture();
    viewport()->update();
    updateCursor();
}

void CTavionView::freeLiveBitmap() {
    // Also runs with no live bitmap, then only clearing the indices and the cross.
    if (liveDib_)
        platform::globalFree(liveDib_);
    liveDib_ = nullptr;
    liveIndices_ = QImage();
    crossShown_ = false;
}

// ---- Magnifier

QRect CTavionView::lensRectAt(QPoint point) const {
    // A square of the lens size plus two, grown by one pixel on each side; e.g. size 100 gives a
    // 104-pixel square whose left edge is x minus 52.
    const int side = appSettings().magSize + 2;
    return QRect(point.x() - side / 2 - 1, point.y() - side / 2 - 1, side + 2, side + 2);
}

void CTavionView::showMagnifier(QPoint point) {
    // A picture is needed to magnify; the first paint then records the lens bounds.
    if (!pictureDib_ && picture().isNull())
        return;
    magnifying_ = true;
    magnifierAt_ = point;
    viewport()->repaint(lensRectAt(point));
}

void CTavionView::moveMagnifier(QPoint point) {
    // The old square's place is painted again with the new one, at once: no trail is left.
    const QRect old = magnifierRect_.isValid() ? magnifierRect_ : lensRectAt(magnifierAt_);
    magnifierAt_ = point;
    viewport()->repaint(QRegion(old) + QRegion(lensRectAt(point)));
}

void CTavionView::hideMagnifier() {
    magnifying_ = false;
    // update rather than repaint: the lens square is cleared at the next paint.
    const QRect old = magnifierRect_.isValid() ? magnifierRect_ : lensRectAt(magnifierAt_);
    magnifierRect_ = QRect();
    viewport()->update(old);
}

// ---- Mouse and keys

void CTavionView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // The right button starts windowing unless a movie is running; if a drag is already going
        // it continues, and the cursor changes only once windowing is active.
        if (cine_.running())
            return;
        if (!windowing_ && !beginWindowing(point))
            return;
        viewport()->setCursor(windowingCursor());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (subimageMode_) {
        double factor = 1.0;
        ZoomType type = ZoomDuplicate;
        document_->image().GetZoom(factor, type);
        // In subimage mode a click adds a point, converted using the scroll offset and the zoom
        // factor.
        selection_.add(point, offset(), factor);
        viewport()->update();
        return;
    }
    // Only one left-button action per press: a pan drag in pan mode, otherwise the magnifier when
    // no movie runs or a speed drag is going, otherwise a speed drag from the press height.
    if (gPanMode && !panDrag_) {
        panDrag_ = true;
        panPoint_ = point;
    } else if (!cine_.running() || cine_.speedDragging()) {
        if (!magnifying_)
            showMagnifier(point);
    } else {
        cine_.beginSpeedDrag(point.y());
    }
}

void CTavionView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Moves go to whichever drag is active, windowing first.
    if (windowing_) {
        moveWindowing(point, event->modifiers() & Qt::ShiftModifier);
    } else if (panDrag_) {
        // The picture follows the pointer: dragging right lowers the scroll value.
        const QPoint moved = panPoint_ - point;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + moved.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + moved.y());
        panPoint_ = point;
    } else if (cine_.speedDragging()) {
        cine_.dragSpeedTo(point.y());
        // The new speed takes effect at once.
        restartCineTimer();
    } else if (magnifying_) {
        moveMagnifier(point);
    }
}

void CTavionView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // Shift at release is passed on as for moves, so the last window matches the last move.
        if (windowing_)
            endWindowing(point, event->modifiers() & Qt::ShiftModifier);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (panDrag_)
        panDrag_ = false;
    else if (cine_.speedDragging())
        cine_.endSpeedDrag();
    else if (magnifying_)
        hideMagnifier();
}

void CTavionView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A zero vertical delta, as from a sideways wheel, is ignored.
    if (delta == 0) {
        event->ignore();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier)
        zoom(delta > 0 ? CmdZoomIn : CmdZoomOut);
    else if (cine_.frameCount() >= 2)
        stepFrame(delta > 0 ? CmdPreviousImage : CmdNextImage);
    else
        QAbstractScrollArea::wheelEvent(event);
}

void CTavionView::keyPressEvent(QKeyEvent* event) {
    // Only unmodified keys step frames; other keys, and all keys for single-frame images, keep the
    // scroll area's own handling.
    if (cine_.frameCount() >= 2 && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Home:
            stepFrame(CmdFirstImage);
            return;
        case Qt::Key_End:
            stepFrame(CmdLastImage);
            return;
        case Qt::Key_Left:
            stepFrame(CmdPreviousImage);
            return;
        case Qt::Key_Right:
            stepFrame(CmdNextImage);
            return;
        default:
            break;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace tavion
