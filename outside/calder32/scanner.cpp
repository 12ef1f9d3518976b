/*
 * Lists SANE scanners and scans one page into a QImage. Each public call starts its own
 * SaneSession; scanPage also opens the device, then repeats start, get-parameters and read for
 * each frame, so a one-pass grey or RGB scan gives one frame and a three-pass scan up to three
 * single-colour frames, which assemble merges into one 8-bit grey or RGB image. The device object
 * is destroyed before the session on every return, so the device is cancelled and closed before
 * SANE exits.
 */
#include "scanner.h"

#include <sane/sane.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace calder {
namespace {

// The largest page accepted, in bytes of one frame as the scanner sends it.
constexpr qsizetype kMaxFrameBytes = qsizetype{1} << 30;

// SANE is started for each operation and stopped after it, so that devices plugged in or removed
// meanwhile are seen and nothing stays open between operations.
class SaneSession {
public:
    SaneSession() { started_ = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~SaneSession() {
        if (started_)
            sane_exit();
    }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

class OpenDevice {
public:
    // The handle is used and released only when sane_open succeeded.
    explicit OpenDevice(const std::string& name) { status_ = sane_open(name.c_str(), &handle_); }
    ~OpenDevice() {
        if (status_ == SANE_STATUS_GOOD) {
            // Cancelling before closing ends any scan still running.
            sane_cancel(handle_);
            sane_close(handle_);
        }
    }
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
    SANE_Status status() const { return status_; }
    SANE_Handle handle() const { return handle_; }

private:
    SANE_Handle handle_ = nullptr;
    SANE_Status status_ = SANE_STATUS_INVAL;
};

QString statusText(SANE_Status status) {
    return QString::fromLocal8Bit(sane_strstatus(status));
}

struct Frame {
    SANE_Parameters parameters{};
    QByteArray bytes;
};

// Reads one frame to its end; an empty text when it arrived whole.
QString readFrame(SANE_Handle handle, Frame& frame) {
    std::array<SANE_Byte, 65536> buffer{};
    for (;;) {
        SANE_Int length = 0;
        // SANE_STATUS_EOF ends the frame; any status other than good aborts the read.
        const SANE_Status status =
            sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
        if (status == SANE_STATUS_EOF)
            return {};
        if (status != SANE_STATUS_GOOD)
            return QStringLiteral("The scanner stopped during the scan: %1.")
                .arg(statusText(status));
        // Checked before appending, so the frame never grows past the limit.
        if (frame.bytes.size() + length > kMaxFrameBytes)
            return QStringLiteral("The scanned page is too large.");
        frame.bytes.append(reinterpret_cast<const char*>(buffer.data()), length);
    }
}

// One sample of `frame` at `index` (0-based, in samples of the frame's depth), as 8 bits.
std::uint8_t sampleAt(const Frame& frame, const uchar* line, int index) {
    switch (frame.parameters.depth) {
    case 1:
        // SANE's line-art: a set bit is black.
        return (line[index / 8] >> (7 - index % 8)) & 1 ? 0 : 255;
    case 16: {
        std::uint16_t value;
        std::memcpy(&value, line + 2 * index, 2);
        // Only the high byte is kept, e.g. 0xABCD becomes 0xAB.
        return static_cast<std::uint8_t>(value >> 8);
    }
    default:
        return line[index];
    }
}

QImage assemble(const std::vector<Frame>& frames, QString& problem) {
    // The first frame fixes the width, stride and depth that every later frame must match.
    const SANE_Parameters& first = frames.front().parameters;
    const int width = first.pixels_per_line;
    const int bytesPerLine = first.bytes_per_line;
    if (width < 1 || bytesPerLine < 1 ||
        (first.depth != 1 && first.depth != 8 && first.depth != 16)) {
        problem = QStringLiteral("The scanner sent a page this program cannot read (%1 pixels "
                                 "per line, %2 bits per sample).")
                      .arg(width)
                      .arg(first.depth);
        return {};
    }
    // A partial last line is dropped: 10000 bytes at 3000 bytes per line gives 3 lines.
    const int height = int(frames.front().bytes.size() / bytesPerLine);
    if (height < 1 || width > 65535 || height > 65535) {
        problem = QStringLiteral("The scanner sent no whole line of a page.");
        return {};
    }
    // The output is grey only when the first frame is grey; every other format gives RGB888.
    const bool grey = first.format == SANE_FRAME_GRAY;
    QImage image(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull()) {
        problem = QStringLiteral("Not enough memory for the scanned page.");
        return {};
    }
    // Zero-filling leaves black any channel that no pass supplies.
    image.fill(0);
    for (const Frame& frame : frames) {
        const SANE_Parameters& p = frame.parameters;
        if (p.pixels_per_line != width || p.bytes_per_line != bytesPerLine ||
            p.depth != first.depth || frame.bytes.size() < qsizetype(height) * bytesPerLine) {
            problem = QStringLiteral("The scanner's colour passes do not match.");
            return {};
        }
        const int samples = p.format == SANE_FRAME_RGB ? 3 : 1;
        // Each line must hold its samples: 1000 RGB pixels at 16 bits need 3 * 1000 * 16 / 8 =
        // 6000 bytes within bytesPerLine.
        if (qsizetype(samples) * width * std::max(p.depth, 8) / 8 > bytesPerLine) {
            problem = QStringLiteral("The scanner sent lines shorter than their pixels.");
            return {};
        }
        // A single-colour pass writes only its own channel: red 0, green 1, blue 2.
        const int channel = p.format == SANE_FRAME_GREEN ? 1 : p.format == SANE_FRAME_BLUE ? 2 : 0;
        for (int y = 0; y < height; ++y) {
            const uchar* line = reinterpret_cast<const uchar*>(frame.bytes.constData()) +
                                qsizetype(y) * bytesPerLine;
            uchar* out = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                if (grey)
                    out[x] = sampleAt(frame, line, x);
                else if (samples == 3)
                    for (int c = 0; c < 3; ++c)
                        out[3 * x + c] = sampleAt(frame, line, 3 * x + c);
                else
                    out[3 * x + channel] = sampleAt(frame, line, x);
            }
        }
    }
    return image;
}

} // namespace

std::vector<ScannerDevice> scannerDevices() {
    SaneSession sane;
    std::vector<ScannerDevice> devices;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones.
    if (!sane.started() || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return devices;
    for (; *list; ++list) {
        const SANE_Device& device = **list;
        // A null name becomes empty; the label reads "vendor model (type)".
        devices.push_back(
            {device.name ? device.name : "",
             QStringLiteral("%1 %2 (%3)")
                 .arg(QString::fromLocal8Bit(device.vendor), QString::fromLocal8Bit(device.model),
                      QString::fromLocal8Bit(device.type))});
    }
    return devices;
}

ScannedPage scanPage(const std::string& deviceName) {
    SaneSession sane;
    if (!sane.started())
        return {{}, QStringLiteral("The scanner interface (SANE) cannot be started.")};
    OpenDevice device(deviceName);
    if (device.status() != SANE_STATUS_GOOD)
        return {{},
                QStringLiteral("The scanner %1 cannot be opened: %2.")
                    .arg(QString::fromStdString(deviceName), statusText(device.status()))};
    std::vector<Frame> frames;
    for (;;) {
        // Each pass of a multi-pass scan begins with its own sane_start.
        const SANE_Status started = sane_start(device.handle());
        if (started != SANE_STATUS_GOOD)
            return {{}, QStringLiteral("The scan cannot start: %1.").arg(statusText(started))};
        Frame frame;
        const SANE_Status described = sane_get_parameters(device.handle(), &frame.parameters);
        if (described != SANE_STATUS_GOOD)
            return {{},
                    QStringLiteral("The scanner does not describe its page: %1.")
                        .arg(statusText(described))};
        const SANE_Frame format = frame.parameters.format;
        if (format != SANE_FRAME_GRAY && format != SANE_FRAME_RGB && format != SANE_FRAME_RED &&
            format != SANE_FRAME_GREEN && format != SANE_FRAME_BLUE)
            return {{},
                    QStringLiteral("The scanner sends pages in a form this program cannot read.")};
        if (QString problem = readFrame(device.handle(), frame); !problem.isEmpty())
            return {{}, problem};
        // The loop stops at the frame marked last, or after three frames, one each for red, green
        // and blue.
        const bool last = frame.parameters.last_frame;
        frames.push_back(std::move(frame));
        if (last || frames.size() >= 3)
            break;
    }
    ScannedPage page;
    // On failure assemble sets the problem and returns a null image.
    page.image = assemble(frames, page.problem);
    return page;
}

} // namespace calder
