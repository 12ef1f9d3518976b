/*
 * Stores the peer list, the last peer index and the own AE title under fixed profile keys. Each
 * peer's four values use a base key plus its zero-based index. The file also parses port text and
 * inserts a peer into the case-insensitive sorted order that both dialogs use.
 */
#include "viewer/browsers/dicompeer.h"

#include "viewer/core/appsettings.h"

#include <QRegularExpression>

#include <algorithm>

namespace tavion {
namespace {

QString section()
{
    return QString::fromLatin1(kDicomPeersSection);
}

QString indexed(const char* value, std::size_t index)
{
    // For example, ("PeerPort", 3) gives "PeerPort3".
    return QString::fromLatin1(value) + QString::number(index);
}

} // namespace

std::vector<DicomPeer> readDicomPeers(const platform::Profile& profile, const QString& absentPort)
{
    std::vector<DicomPeer> peers;
    // When "Number" is absent the list is empty; when it is negative the loop does not run.
    const int number = profile.readInt(section(), "Number", 0);
    for (int i = 0; i < number; ++i) {
        const auto index = static_cast<std::size_t>(i);
        DicomPeer peer{profile.readString(section(), indexed("PeerName", index), QString()),
                       profile.readString(section(), indexed("PeerHost", index), QString()),
                       profile.readString(section(), indexed("PeerTitle", index), QString()),
                       profile.readString(section(), indexed("PeerPort", index), absentPort)};
        // The loop breaks here instead of skipping, so the first unnamed entry ends the list even
        // when "Number" promises more.
        if (peer.name.isEmpty())
            break;
        peers.push_back(std::move(peer));
    }
    return peers;
}

void writeDicomPeers(platform::Profile& profile, const std::vector<DicomPeer>& peers)
{
    // Entries at indexes at or above the new count stay in the profile, but "Number" keeps them
    // from being read.
    profile.writeInt(section(), "Number", static_cast<int>(peers.size()));
    for (std::size_t i = 0; i < peers.size(); ++i) {
        profile.writeString(section(), indexed("PeerName", i), peers[i].name);
        profile.writeString(section(), indexed("PeerHost", i), peers[i].host);
        profile.writeString(section(), indexed("PeerTitle", i), peers[i].title);
        profile.writeString(section(), indexed("PeerPort", i), peers[i].port);
    }
}

int readLastPeerIndex(const platform::Profile& profile)
{
    // When the key is absent the result is 0, so the first peer is selected when there is one.
    return profile.readInt(section(), "LastPeerIndex", 0);
}

void writeLastPeerIndex(platform::Profile& profile, int index)
{
    profile.writeInt(section(), "LastPeerIndex", index);
}

QString readOwnAETitle(const platform::Profile& profile)
{
    return profile.readString(kSettingsSection, "MyAETitle", kDefaultOwnAETitle);
}

void writeOwnAETitle(platform::Profile& profile, const QString& title)
{
    profile.writeString(kSettingsSection, "MyAETitle", title);
}

std::optional<int> peerPortNumber(const QString& port)
{
    // The pattern is anchored at the start and allows leading whitespace and a sign. " 104abc"
    // gives 104, "-5" gives -5, and "abc" gives nothing.
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = leadingNumber.match(port);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    // Digits that overflow an int, such as "99999999999", match the pattern but fail `toInt`, so
    // nothing is returned.
    return ok ? std::optional<int>(value) : std::nullopt;
}

int insertPeerSorted(std::vector<DicomPeer>& peers, DicomPeer peer)
{
    // `upper_bound` needs `peers` already sorted by this comparison. It places the new peer after
    // any names that compare equal, so inserting "beta" into [alpha, Beta, Zeta] returns 2.
    const auto place = std::upper_bound(
        peers.begin(), peers.end(), peer, [](const DicomPeer& a, const DicomPeer& b) {
            return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
        });
    const auto index = place - peers.begin();
    peers.insert(place, std::move(peer));
    return static_cast<int>(index);
}

} // namespace tavion
