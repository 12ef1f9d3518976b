// The two exported dialog functions: peers copied from the caller's strings or arrays, the
// query dialog run modally, in an application of its own when the caller has none; a caller
// with an application without widgets gets a line on standard error and no dialog.
#include "queryretrieve/fendra32.h"

#include "queryretrieve/dialogs/language.h"
#include "queryretrieve/dialogs/querydialog.h"
#include "queryretrieve/dialogs/verification.h"
#include "queryretrieve/engine/peerlist.h"

#include <QApplication>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using fendra::dialogs::QueryDialog;
using fendra::dialogs::QueryDialogModel;

// The caller's records may lack their terminating zeros; the copies never do.
std::vector<DicomPeer> copyPeers(DicomPeer** peers) {
    std::vector<DicomPeer> copies;
    for (; peers && *peers; ++peers) {
        DicomPeer copy = **peers;
        copy.name[sizeof copy.name - 1] = '\0';
        copy.host[sizeof copy.host - 1] = '\0';
        copy.aeTitle[sizeof copy.aeTitle - 1] = '\0';
        copies.push_back(copy);
    }
    return copies;
}

void runDialog(const char* callingAE, std::vector<DicomPeer> queryPeers,
               std::vector<DicomPeer> destinationPeers) {
    std::unique_ptr<QApplication> ownApplication;
    if (QCoreApplication::instance() &&
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // A host without widgets: a dialog would end the process.
        std::fprintf(stderr, "Fendra32: the query/retrieve dialog needs a QApplication; the host "
                             "has only a QCoreApplication\n");
        std::fflush(stderr);
        return;
    }
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "Fendra32";
        static char* argv[] = {name, nullptr};
        ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    fendra::dialogs::installLanguage();
    QueryDialogModel model(QString::fromLatin1(callingAE ? callingAE : ""), std::move(queryPeers),
                           std::move(destinationPeers), fendra::dialogs::networkClientVerifier());
    QueryDialog dialog(model);
    dialog.exec();
}

} // namespace

extern "C" {

void kvFendraProcessDialogWithStrings(const char* callingAE, const char* queryPeers,
                                      const char* destinationPeers) {
    std::vector<DicomPeer> query = fendra::engine::parsePeerList(queryPeers);
    std::vector<DicomPeer> destination = destinationPeers && *destinationPeers
                                             ? fendra::engine::parsePeerList(destinationPeers)
                                             : query;
    runDialog(callingAE, std::move(query), std::move(destination));
}

void kvFendraProcessDialog(const char* callingAE, DicomPeer** queryPeers,
                           DicomPeer** destinationPeers) {
    runDialog(callingAE, copyPeers(queryPeers), copyPeers(destinationPeers));
}

void kvFendraSetLanguage(const char* code) {
    fendra::dialogs::setLanguage(code);
}

} // extern "C"
