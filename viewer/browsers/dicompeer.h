// The registered remote DICOM applications ("peers") as the viewer keeps them in section
// "DicomPeers" of its profile, and the own AE title beside them in "Settings".
#pragma once

#include "platform/profile.h"

#include <QString>

#include <optional>
#include <vector>

namespace tavion {

struct DicomPeer {
    QString name; // never empty in the stored list: reading stops at the first empty name
    QString host;
    QString title; // called AE title
    QString port;  // decimal text

    friend bool operator==(const DicomPeer&, const DicomPeer&) = default;
};

inline constexpr const char* kDicomPeersSection = "DicomPeers";
inline constexpr const char* kDefaultOwnAETitle = "TAVION";
inline constexpr int kDefaultPeerPort = 104;

// Reads "Number" peers, stopping at the first one without a name. An absent port reads as
// `absentPort` (empty for the dialogs, "104" for the query/retrieve command).
std::vector<DicomPeer> readDicomPeers(const platform::Profile& profile,
                                      const QString& absentPort = QString());
// Writes "Number" and the four values of each peer in list order; values of higher indexes
// written earlier stay but are not read.
void writeDicomPeers(platform::Profile& profile, const std::vector<DicomPeer>& peers);

// "LastPeerIndex": the line selected when a dialog was last confirmed, -1 for none, absent = 0.
int readLastPeerIndex(const platform::Profile& profile);
void writeLastPeerIndex(platform::Profile& profile, int index);

// "MyAETitle" of section "Settings", the calling title of every verification and store.
QString readOwnAETitle(const platform::Profile& profile);
void writeOwnAETitle(platform::Profile& profile, const QString& title);

// The port text read as a decimal integer (leading digits count, as "%d" reads them); nothing
// when the text does not start with a number.
std::optional<int> peerPortNumber(const QString& port);

// Adds `peer` to a list kept in the dialogs' order (names compared without regard to case:
// alpha, Beta, Zeta), after the peers of the same name; returns its index.
int insertPeerSorted(std::vector<DicomPeer>& peers, DicomPeer peer);

} // namespace tavion
