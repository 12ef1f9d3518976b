/*
 * Builds a peer verification, runs the blocking kvDcmEcho, and runs it one at a time on a QThread
 * owned by PeerEcho. start() creates the worker, whose lambda stores the answer in an atomic flag
 * shared with the finished() handler; that handler then runs on the context's thread and passes
 * the flag to `done`. A new start first waits for a finished worker before replacing it, and the
 * destructor waits for a running one.
 */
#include "viewer/browsers/peerecho.h"

#include "contracts/ostrel32.h"
#include "platform/ui.h"
#include "viewer/browsers/dialogfields.h"

#include <QThread>
#include <QWidget>

#include <atomic>

namespace tavion {

std::optional<EchoRequest> echoRequestFor(const DicomPeer& peer, const QString& ownTitle)
{
    const std::optional<int> port = peerPortNumber(peer.port);
    if (!port) {
        showViewerMessage(QString::fromLatin1(kTextVerificationError));
        return std::nullopt;
    }
    return EchoRequest{ownTitle, peer.title, peer.host, *port};
}

bool runEcho(const EchoRequest& request)
{
    // The titles go out as Latin-1 and the host in the local 8-bit encoding; any nonzero return
    // counts as reached.
    return kvDcmEcho(request.ownTitle.toLatin1().constData(),
                     request.calledTitle.toLatin1().constData(),
                     request.host.toLocal8Bit().constData(), request.port) != 0;
}

QString echoResultText(bool reached)
{
    return QString::fromLatin1(reached ? kTextPeerReached : kTextVerificationError);
}

PeerEcho::PeerEcho(QObject* context) : context_(context) {}

PeerEcho::~PeerEcho()
{
    // Waits so that the QThread is never destroyed while it still runs.
    if (worker_)
        worker_->wait();
}

bool PeerEcho::busy() const
{
    // worker_ stays null until the first start.
    return worker_ && !worker_->isFinished();
}

bool PeerEcho::start(const EchoRequest& request, std::function<void(bool reached)> done)
{
    if (busy())
        return false;
    // The previous worker has finished here; waiting joins it before reset deletes it.
    if (worker_)
        worker_->wait();
    // Shared because both lambdas hold it, and atomic because it is written on the worker's thread
    // and read on the context's.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    worker_.reset(QThread::create([request, reached] { *reached = runEcho(request); }));
    // Queued to the context's thread, since the worker emits finished() from its own.
    QObject::connect(worker_.get(), &QThread::finished, context_,
                     [reached, done = std::move(done)] { done(*reached); });
    worker_->start();
    return true;
}

bool PeerEcho::startFor(QWidget* dialog, const EchoRequest& request)
{
    // Checked before the dialog is disabled, so a refused start never leaves it disabled.
    if (busy())
        return false;
    dialog->setEnabled(false);
    platform::ui().beginWaitCursor();
    return start(request, [dialog](bool reached) {
        platform::ui().endWaitCursor();
        dialog->setEnabled(true);
        showViewerMessage(echoResultText(reached));
    });
}

} // namespace tavion
