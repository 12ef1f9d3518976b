#include "acceptwatch.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace nimbre {
namespace {

// The toolkit accepts inside its receive call, on the caller's thread.
thread_local AcceptWatch* currentWatch = nullptr;

// No PDU this provider receives is near this: the receive PDU it offers is 16 KiB, and an
// association request with every context proposed stays far below. The toolkit would
// allocate whatever a PDU header claims.
constexpr std::uint32_t kMaxPduLength = 1024 * 1024;

// Follows the 6-byte PDU headers in the received byte stream.
class PduFraming {
public:
    bool follow(const unsigned char* bytes, std::size_t length) {
        while (length > 0) {
            if (remaining_ > 0) {
                const std::size_t take =
                    static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, length));
                remaining_ -= take;
                bytes += take;
                length -= take;
                continue;
            }
            const std::size_t take = std::min(sizeof header_ - have_, length);
            std::memcpy(header_ + have_, bytes, take);
            have_ += take;
            bytes += take;
            length -= take;
            if (have_ < sizeof header_)
                break;
            have_ = 0;
            remaining_ = std::uint32_t{header_[2]} << 24 | std::uint32_t{header_[3]} << 16 |
                         std::uint32_t{header_[4]} << 8 | header_[5];
            if (remaining_ > kMaxPduLength)
                return false;
        }
        return true;
    }

private:
    unsigned char header_[6] = {};
    std::size_t have_ = 0;
    std::uint64_t remaining_ = 0;
};

// A peer connection whose every read waits a bounded time: a peer silent before its request,
// or in the middle of a message, fails the read instead of holding the worker forever.
class GuardedConnection : public DcmTCPConnection {
public:
    GuardedConnection(DcmNativeSocketType socket, int timeoutSeconds)
        : DcmTCPConnection(socket), timeoutMs_(timeoutSeconds * 1000) {}

    void setTimeout(int seconds) { timeoutMs_ = seconds * 1000; }

    ssize_t read(void* buf, size_t nbyte) override {
        pollfd wait{getSocket(), POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&wait, 1, timeoutMs_);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        const ssize_t got = DcmTCPConnection::read(buf, nbyte);
        if (got > 0 && !framing_.follow(static_cast<const unsigned char*>(buf),
                                        static_cast<std::size_t>(got))) {
            errno = EMSGSIZE;
            return -1;
        }
        return got;
    }

    OFBool networkDataAvailable(int timeout) override {
        return DcmTCPConnection::networkDataAvailable(std::min(timeout, timeoutMs_ / 1000));
    }

private:
    int timeoutMs_;
    PduFraming framing_;
};

} // namespace

AcceptWatch::AcceptWatch(std::function<void(int)> onAccepted)
    : onAccepted_(std::move(onAccepted)), previous_(currentWatch) {
    currentWatch = this;
}

AcceptWatch::~AcceptWatch() {
    currentWatch = previous_;
}

DcmTransportConnection* AcceptingTransportLayer::createConnection(DcmNativeSocketType openSocket,
                                                                  OFBool useSecureLayer) {
    const int on = 1;
    setsockopt(openSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (currentWatch)
        currentWatch->onAccepted_(openSocket);
    if (useSecureLayer)
        return nullptr;
    return new GuardedConnection(openSocket, requestTimeoutSeconds_);
}

void setReadTimeout(T_ASC_Association* assoc, int seconds) {
    if (!assoc || !assoc->DULassociation)
        return;
    if (auto* connection =
            dynamic_cast<GuardedConnection*>(DUL_getTransportConnection(assoc->DULassociation)))
        connection->setTimeout(seconds);
}

} // namespace nimbre
