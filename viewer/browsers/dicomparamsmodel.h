// The peers dialog (150) without its widgets: the sorted peer list, the shown details of the
// selected peer, the own AE title, Add, Update, Remove, Test, OK and Cancel.
#pragma once

#include "platform/profile.h"
#include "viewer/browsers/dicompeer.h"
#include "viewer/browsers/peerecho.h"

#include <optional>
#include <vector>

namespace tavion {

// The fields of the peer edit dialog (145) once they have been checked.
struct PeerFields {
    QString name;
    QString host;
    QString title;
    int port = kDefaultPeerPort;
};

inline constexpr const char* kTextEnterPeerName = "Please enter a peer name.";

// The edit dialog's check: the port must be an integer and the name not empty (an empty name
// would end the stored list); the refusal is shown and nothing is returned.
std::optional<PeerFields> checkedPeerFields(const QString& name, const QString& host,
                                            const QString& port, const QString& title);

class DicomParamsModel {
public:
    // Reads the peers, selects "LastPeerIndex" and reads the own AE title.
    explicit DicomParamsModel(const platform::Profile& profile);

    // The list lines in their sorted order; -1 when none is selected.
    const std::vector<DicomPeer>& peers() const { return peers_; }
    int selected() const { return selected_; }
    // A line, or -1 for none: its details are shown (nothing changes for -1).
    void select(int line);

    // The details shown: name, host, port, title of the last selected peer.
    const DicomPeer& shown() const { return shown_; }
    const QString& ownTitle() const { return ownTitle_; }
    void setOwnTitle(const QString& title) { ownTitle_ = title; }

    // "Add...": the edit dialog's fields, then the new peer added, selected and shown.
    PeerFields fieldsForAdd() const;
    void add(const PeerFields& fields);
    // "Update...": the selected peer's fields (a port that is not a number shows as 104), then
    // the peer replaced; its line moves to its sorted place and stays selected. Nothing
    // without a selection.
    std::optional<PeerFields> fieldsForUpdate() const;
    void update(const PeerFields& fields);
    // "Remove": the selected peer goes, nothing is selected, the details are emptied.
    void remove();

    // "Test": the verification to run for the selected peer, with the own title as it is now.
    // Nothing without a selection; nothing either when the port is not a number, after
    // "Verification error !" has been shown.
    std::optional<EchoRequest> testRequest() const;

    // OK: writes "LastPeerIndex", the peers in list order and "MyAETitle". Cancel writes nothing.
    void accept(platform::Profile& profile) const;

private:
    std::vector<DicomPeer> peers_;
    int selected_ = -1;
    DicomPeer shown_;
    QString ownTitle_;
};

} // namespace tavion
