/*
 * Runs the store dialog for StoreDialogAsker and sends one file by C-STORE on a thread started by
 * std::async. The calling thread keeps pumping window messages between 20 ms waits until the store
 * returns.
 */
#include "viewer/browsers/storebatch.h"

#include "contracts/ostrel32.h"
#include "platform/ui.h"
#include "viewer/browsers/dicomstoredlg.h"

#include <chrono>
#include <future>

namespace tavion {

std::optional<DicomStoreChoice> StoreDialogAsker::askStoreChoice(const QString& ownTitle) {
    return runDicomStoreDialog(ownTitle);
}

bool storeFileResponsively(const DicomStoreChoice& choice, const QString& file) {
    // Titles, host and path are converted before the thread starts, so the worker reads only these
    // local byte arrays, which stay alive until result.get() returns.
    const QByteArray own = choice.ownTitle.toLatin1();
    const QByteArray called = choice.calledTitle.toLatin1();
    const QByteArray host = choice.host.toLatin1();
    const QByteArray path = file.toLocal8Bit();
    const int port = choice.port;
    std::future<int> result = std::async(std::launch::async, [&] {
        return kvDcmStore(own.constData(), called.constData(), host.constData(), port,
                          path.constData());
    });
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        platform::ui().pumpMessages(1);
    }
    // Any nonzero result from kvDcmStore counts as accepted.
    return result.get() != 0;
}

} // namespace tavion
