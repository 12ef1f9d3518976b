// The verification ("Test") of a peer from a dialog: kvDcmEcho on a worker thread, one at a
// time, its answer handed back on the dialog's thread.
#pragma once

#include "viewer/browsers/dicompeer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThread;
class QWidget;

namespace tavion {

inline constexpr const char* kTextPeerReached = "Peer reached successfully !";
inline constexpr const char* kTextVerificationError = "Verification error !";

struct EchoRequest {
    QString ownTitle;
    QString calledTitle;
    QString host;
    int port = 0;
};

// The verification of `peer` from `ownTitle`. A port that is not a number reaches no one: then
// "Verification error !" is shown at once and nothing is returned.
std::optional<EchoRequest> echoRequestFor(const DicomPeer& peer, const QString& ownTitle);

// The verification itself, blocking: true when the peer answered.
bool runEcho(const EchoRequest& request);

// The message that tells the user how a verification went.
QString echoResultText(bool reached);

class PeerEcho {
public:
    // `context` receives the answers on its own thread and must outlive nothing: the echo
    // waits for its worker when it goes away.
    explicit PeerEcho(QObject* context);
    ~PeerEcho();
    PeerEcho(const PeerEcho&) = delete;
    PeerEcho& operator=(const PeerEcho&) = delete;

    bool busy() const;
    // Starts the verification; `done` gets the answer. False (and nothing started) while busy.
    bool start(const EchoRequest& request, std::function<void(bool reached)> done);
    // The "Test" of a dialog: `dialog` is disabled under the wait cursor until the answer, which
    // is then shown in a message box.
    bool startFor(QWidget* dialog, const EchoRequest& request);

private:
    QObject* context_;
    std::unique_ptr<QThread> worker_;
};

} // namespace tavion
