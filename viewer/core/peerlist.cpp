/*
 * Reads the peer count from "DicomPeers" and joins each numbered peer's name, host, port and title
 * with '*', ending each peer with a backslash.
 */
#include "viewer/core/peerlist.h"

#include "platform/profile.h"

namespace tavion {

QString peerListString(const platform::Profile& profile) {
    const QString section = QStringLiteral("DicomPeers");
    const int count = profile.readInt(section, "Number", 0);
    QString peers;
    for (int i = 0; i < count; ++i) {
        const QString index = QString::number(i);
        const QString name = profile.readString(section, "PeerName" + index, {});
        // An empty name ends the list even when Number is larger, so peers after a gap are left
        // out.
        if (name.isEmpty())
            break;
        // A missing port reads as 104; a missing host or title leaves that part empty, e.g.
        // "PACS**104*\".
        peers += name + '*' + profile.readString(section, "PeerHost" + index, {}) + '*' +
                 profile.readString(section, "PeerPort" + index, QStringLiteral("104")) + '*' +
                 profile.readString(section, "PeerTitle" + index, {}) + '\\';
    }
    return peers;
}

} // namespace tavion
