// Device contexts: what an HDC points to. A DeviceContext paints through a QPainter on a window,
// an image in memory or a printer, and keeps the GDI state the callers ask about.
#pragma once

#include "palette.h"

#include <QPoint>
#include <QRect>
#include <memory>

class QImage;
class QPaintDevice;
class QPainter;

namespace platform {

enum class DeviceKind { Screen, Memory, Printer };

// Stretch modes as the GDI numbers them; only HALFTONE smooths.
enum StretchMode : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

class DeviceContext {
public:
    // Paints on `device` with a painter of its own, for the DeviceContext's lifetime. A widget
    // can only be painted this way inside its paint event; otherwise nothing is drawn.
    DeviceContext(QPaintDevice* device, DeviceKind kind);
    // Paints through a painter that is already active (a widget's paint event, a print job).
    DeviceContext(QPainter* painter, DeviceKind kind);
    // Describes the screen without painting anything (the GDI's screen context).
    DeviceContext();
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    DeviceKind kind() const { return kind_; }
    // Null for the screen description.
    QPainter* painter() const { return painter_; }
    int dpiX() const;
    int dpiY() const;
    double devicePixelRatio() const;
    // No Linux display is palette-based, so palettes never need realising.
    bool hasPaletteCaps() const { return false; }
    int systemPaletteSize() const { return 0; }

    // Selects `palette` and returns the one selected before (null at first).
    HPALETTE selectPalette(HPALETTE palette);
    HPALETTE selectedPalette() const { return palette_; }
    // Number of entries mapped into a system palette: always 0.
    int realizePalette() const { return 0; }
    // Sets the stretch mode and returns the previous one (COLORONCOLOR at first).
    int setStretchMode(int mode);
    int stretchMode() const { return stretchMode_; }

    // SetDIBitsToDevice: copies `source` (image coordinates, top row 0) of `image` unscaled so
    // that its top-left corner lands on `destination`. Returns the rows drawn, 0 on failure.
    int drawImage(QPoint destination, const QImage& image, const QRect& source);
    // StretchDIBits: scales `source` of `image` onto `destination`, smoothing only in HALFTONE
    // mode. Returns the source rows drawn, 0 on failure.
    int stretchImage(const QRect& destination, const QImage& image, const QRect& source);

private:
    DeviceKind kind_ = DeviceKind::Screen;
    QPaintDevice* device_ = nullptr;
    std::unique_ptr<QPainter> ownPainter_;
    QPainter* painter_ = nullptr;
    HPALETTE palette_ = nullptr;
    int stretchMode_ = COLORONCOLOR;
};

using HDC = DeviceContext*;

} // namespace platform
