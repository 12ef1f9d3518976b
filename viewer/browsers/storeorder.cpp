/*
 * Sends one file by C-STORE for a StoreOrder on a thread started by std::async. The caller's
 * thread pumps window messages between 20 ms waits until the store ends, and a nonzero store
 * result counts as accepted.
 */
#include "viewer/browsers/storeorder.h"

#include "contracts/ostrel32.h"
#include "platform/ui.h"

#include <chrono>
#include <future>

namespace tavion {

bool storeFileResponsively(const StoreOrder& order, const QString& file) {
    const QByteArray own = order.ownAeTitle.toLatin1();
    const QByteArray called = order.calledAeTitle.toLatin1();
    const QByteArray host = order.host.toLatin1();
    const QByteArray path = file.toLocal8Bit();
    const int port = order.port;
    // The worker reads the converted local byte arrays by reference; they remain alive until
    // result.get() has returned.
    std::future<int> result = std::async(std::launch::async, [&] {
        return kvDcmStore(own.constData(), called.constData(), host.constData(), port,
                          path.constData());
    });
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        platform::ui().pumpMessages(1);
    }
    return result.get() != 0;
}

} // namespace tavion
