/*
 * Finds Video4Linux2 capture devices, grabs a fixed number of frames from one through
 * memory-mapped buffers, and turns each YUYV, RGB24 or grey frame into a QImage. captureSequence
 * drives a Device whose grab keeps or sets the format, starts streaming, then repeatedly polls,
 * dequeues, converts and requeues a buffer until enough frames are held; the Device destructor
 * stops streaming, unmaps and closes. The exported functions turn the frames into picture handles
 * kept in a static vector that lasts until the next capture, and report any failure to the user.
 */
#include "framegrabber.h"

#include "contracts/calder32.h"
#include "failure.h"
#include "imagepicture.h"

#include "platform/globalmem.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace calder {
namespace {

// How long each poll waits for a frame before grab gives up; the message shows it in whole seconds
// (2).
constexpr int kFrameTimeoutMs = 2000;
// The count asked for; the driver may grant another, and startStreaming maps however many it
// grants.
constexpr unsigned kBufferCount = 4;

// Repeats the call while a signal interrupts it (EINTR), so a signal does not fail the capture.
int retryIoctl(int fd, unsigned long request, void* argument) {
    int result;
    do
        result = ::ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

// Opened non-blocking so a busy device does not stall the listing; it qualifies only if it
// captures video and supports streaming I/O.
bool canCapture(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability capability{};
    const bool capture =
        retryIoctl(fd, VIDIOC_QUERYCAP, &capability) == 0 &&
        ((capability.capabilities & V4L2_CAP_DEVICE_CAPS ? capability.device_caps
                                                         : capability.capabilities) &
         V4L2_CAP_VIDEO_CAPTURE) &&
        (capability.capabilities & V4L2_CAP_STREAMING);
    ::close(fd);
    return capture;
}

std::uint8_t clampByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// ITU-R BT.601 studio range to full-range RGB.
void yuvToRgb(int y, int u, int v, std::uint8_t* out) {
    // Fixed-point coefficients scaled by 256: y 235 with u = v = 128 gives c = 298 * 219 = 65262,
    // and (65262 + 128) >> 8 = 255, white; y 16 gives 0, black.
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    // Clamping keeps colours that fall outside 0..255 from wrapping around.
    out[0] = clampByte((c + 409 * e + 128) >> 8);
    out[1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = clampByte((c + 516 * d + 128) >> 8);
}

// Reads errno when called, so it must come straight after the failing call, before anything else
// changes errno.
QString errnoText(const char* what) {
    return QStringLiteral("The frame grabber failed (%1: %2).")
        .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

class Device {
public:
    // A failed open leaves fd_ negative; grab reports it and the destructor skips the close.
    explicit Device(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    // Streaming stops before the buffers the driver fills are unmapped; the descriptor is closed
    // last.
    ~Device() {
        if (streaming_) {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            retryIoctl(fd_, VIDIOC_STREAMOFF, &type);
        }
        for (const auto& [start, length] : buffers_)
            ::munmap(start, length);
        if (fd_ >= 0)
            ::close(fd_);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    QString grab(int frameCount, std::vector<QImage>& frames) {
        if (fd_ < 0)
            return errnoText("open");
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // A current format among the three convertible ones is kept; otherwise YUYV is requested.
        // If the driver answers with another format, every frame converts to a null image and grab
        // fails.
        if (retryIoctl(fd_, VIDIOC_G_FMT, &format) < 0)
            return errnoText("format");
        if (format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV &&
            format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 &&
            format.fmt.pix.pixelformat != V4L2_PIX_FMT_GREY) {
            format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
            format.fmt.pix.field = V4L2_FIELD_ANY;
            if (retryIoctl(fd_, VIDIOC_S_FMT, &format) < 0)
                return errnoText("YUYV format");
        }
        if (QString problem = startStreaming(); !problem.isEmpty())
            return problem;
        const v4l2_pix_format& pixels = format.fmt.pix;
        // Frames are appended to the caller's vector, so frames already in it count toward
        // frameCount.
        while (int(frames.size()) < frameCount) {
            pollfd ready{fd_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, kFrameTimeoutMs);
            if (polled == 0)
                return QStringLiteral("The frame grabber sent no frame within %1 seconds.")
                    .arg(kFrameTimeoutMs / 1000);
            // An interrupted poll falls through to DQBUF; on the non-blocking descriptor that
            // gives EAGAIN when nothing is ready, and the loop polls again.
            if (polled < 0 && errno != EINTR)
                return errnoText("wait");
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (retryIoctl(fd_, VIDIOC_DQBUF, &buffer) < 0) {
                if (errno == EAGAIN)
                    continue;
                return errnoText("dequeue");
            }
            // The index comes from the driver, so it is checked against the mapped buffers before
            // use.
            if (buffer.index >= buffers_.size())
                return QStringLiteral("The frame grabber returned an unknown buffer.");
            const auto& [start, length] = buffers_[buffer.index];
            // bytesused is capped at the mapped length, so the conversion never reads past the
            // mapping.
            QImage image = imageFromCaptureFrame(static_cast<const std::uint8_t*>(start),
                                                 std::min<std::size_t>(buffer.bytesused, length),
                                                 pixels.pixelformat, int(pixels.width),
                                                 int(pixels.height), int(pixels.bytesperline));
            if (image.isNull())
                return QStringLiteral("The frame grabber sent a frame this program cannot read.");
            // The QImage holds its own copy of the pixels, so the buffer can go straight back to
            // the driver.
            frames.push_back(std::move(image));
            if (retryIoctl(fd_, VIDIOC_QBUF, &buffer) < 0)
                return errnoText("queue");
        }
        return {};
    }

private:
    // Each buffer is queued as soon as it is mapped, so the driver holds all of them before
    // STREAMON. On a failure partway, the buffers mapped so far stay in buffers_ for the
    // destructor to unmap, and streaming_ becomes true only after STREAMON succeeds, so STREAMOFF
    // is sent only then.
    QString startStreaming() {
        v4l2_requestbuffers request{};
        request.count = kBufferCount;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        // The driver may lower the count; a grant of zero buffers is treated as a failure.
        if (retryIoctl(fd_, VIDIOC_REQBUFS, &request) < 0 || request.count == 0)
            return errnoText("buffers");
        for (unsigned i = 0; i < request.count; ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (retryIoctl(fd_, VIDIOC_QUERYBUF, &buffer) < 0)
                return errnoText("buffer");
            void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                                 buffer.m.offset);
            if (start == MAP_FAILED)
                return errnoText("map");
            buffers_.emplace_back(start, buffer.length);
            if (retryIoctl(fd_, VIDIOC_QBUF, &buffer) < 0)
                return errnoText("queue");
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (retryIoctl(fd_, VIDIOC_STREAMON, &type) < 0)
            return errnoText("start");
        streaming_ = true;
        return {};
    }

    int fd_;
    bool streaming_ = false;
    // Start and length of each mapping, indexed by the driver's buffer index.
    std::vector<std::pair<void*, std::size_t>> buffers_;
};

} // namespace

// A name qualifies only if the text after "video" reads as a number, e.g. "video0" but not
// "video-x"; QDir::System is needed because device nodes are not regular files.
std::vector<std::string> captureDevices(const std::string& directory) {
    std::vector<std::string> devices;
    const QDir dir(QString::fromStdString(directory));
    for (const QString& name :
         dir.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files, QDir::Name)) {
        bool number = false;
        name.mid(5).toInt(&number);
        const std::string path = dir.filePath(name).toStdString();
        if (number && canCapture(path))
            devices.push_back(path);
    }
    return devices;
}

QImage imageFromCaptureFrame(const std::uint8_t* data, std::size_t size, std::uint32_t pixelFormat,
                             int width, int height, int bytesPerLine) {
    // Zero for any other format, which rejects the frame below.
    const int bytesPerPixel = pixelFormat == V4L2_PIX_FMT_GREY    ? 1
                              : pixelFormat == V4L2_PIX_FMT_RGB24 ? 3
                              : pixelFormat == V4L2_PIX_FMT_YUYV  ? 2
                                                                  : 0;
    // YUYV carries its colour per pair of pixels, so its lines hold an even number of them.
    if (!data || bytesPerPixel == 0 || width < 1 || height < 1 || width > 65535 || height > 65535 ||
        (bytesPerPixel == 2 && width % 2 != 0))
        return {};
    // A stride shorter than a packed row is raised to the packed width.
    if (bytesPerLine < width * bytesPerPixel)
        bytesPerLine = width * bytesPerPixel;
    // Every line but the last needs its full stride, and the last needs only its pixels: 640 x 480
    // YUYV with stride 1280 needs 1280 * 479 + 1280 = 614400 bytes.
    if (size < std::size_t(bytesPerLine) * std::size_t(height - 1) +
                   std::size_t(width) * std::size_t(bytesPerPixel))
        return {};
    // YUYV and RGB24 both become RGB888; RGB24 rows are copied as they are, since their bytes are
    // already red, green, blue.
    QImage image(width, height,
                 bytesPerPixel == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = data + std::size_t(y) * std::size_t(bytesPerLine);
        std::uint8_t* out = image.scanLine(y);
        if (bytesPerPixel != 2) {
            std::memcpy(out, line, std::size_t(width) * std::size_t(bytesPerPixel));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // Y0 U Y1 V: each pair of pixels shares its U and V.
            const std::uint8_t* pair = line + 4 * (x / 2);
            // Pixel x uses the 4-byte group x / 2, with Y at byte 0 of the group for even x and
            // byte 2 for odd x; e.g. x = 5 reads Y at byte 10, U at 9 and V at 11.
            yuvToRgb(pair[2 * (x % 2)], pair[1], pair[3], out + 3 * x);
        }
    }
    return image;
}

CapturedSequence captureSequence(const std::string& device, int frameCount) {
    CapturedSequence sequence;
    // The device lives only for this call and is closed when the call returns.
    Device grabber(device);
    sequence.problem = grabber.grab(frameCount, sequence.frames);
    // Partial frames are dropped on failure, so the caller gets either every frame asked for or
    // none along with the reason.
    if (!sequence.problem.isEmpty())
        sequence.frames.clear();
    return sequence;
}

} // namespace calder

namespace {

// The handles of the last capture; the array stays valid until the next capture.
std::vector<void*>& capturedPictures() {
    static std::vector<void*> pictures;
    return pictures;
}

} // namespace

extern "C" CALDER32_API int kvAcqCanCaptureFromMeteor(void) {
    // Every call lists and probes the devices again.
    return calder::captureDevices().empty() ? 0 : 1;
}

// Returns the number of pictures, with *pictures pointing at their handles, or 0 with *pictures
// null.
extern "C" CALDER32_API int kvAcqCaptureSequenceFromMeteor(void*** pictures) {
    if (!pictures)
        return 0;
    *pictures = nullptr;
    const std::vector<std::string> devices = calder::captureDevices();
    if (devices.empty()) {
        calder::reportFailure(QStringLiteral("No frame grabber was found."));
        return 0;
    }
    const calder::CapturedSequence sequence =
        calder::captureSequence(devices.front(), calder::kCaptureFrames);
    if (sequence.frames.empty()) {
        calder::reportFailure(sequence.problem);
        return 0;
    }
    std::vector<void*>& handles = capturedPictures();
    handles.clear();
    for (const QImage& frame : sequence.frames) {
        void* picture = calder::pictureFromImage(frame);
        // If one frame cannot become a picture, the handles made so far are freed and none are
        // returned.
        if (!picture) {
            for (void* handle : handles)
                platform::globalFree(handle);
            handles.clear();
            calder::reportFailure(QStringLiteral("Not enough memory for the captured frames."));
            return 0;
        }
        handles.push_back(picture);
    }
    *pictures = handles.data();
    return int(handles.size());
}
