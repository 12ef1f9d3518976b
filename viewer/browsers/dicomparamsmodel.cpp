/*
 * Holds the peers dialog's state without its widgets. The constructor loads the peers from the
 * profile into a list sorted by case-insensitive name and restores the last selected line and the
 * own title. select, add, update and remove keep `selected_` and `shown_` in step with that list.
 * Only `accept` writes to the profile, so a model that is dropped on Cancel leaves the profile
 * unchanged.
 */
#include "viewer/browsers/dicomparamsmodel.h"

#include "viewer/browsers/dialogfields.h"

namespace tavion {

std::optional<PeerFields> checkedPeerFields(const QString& name, const QString& host,
                                            const QString& port, const QString& title)
{
    // The port is checked before the name, so when both are bad only the integer message is shown.
    const std::optional<int> portNumber = integerFieldValue(port);
    if (!portNumber) {
        showViewerMessage(kTextEnterInteger);
        return std::nullopt;
    }
    if (name.isEmpty()) {
        showViewerMessage(kTextEnterPeerName);
        return std::nullopt;
    }
    return PeerFields{name, host, title, *portNumber};
}

DicomParamsModel::DicomParamsModel(const platform::Profile& profile)
{
    // The list box sorts its lines whatever order the profile holds them in.
    for (DicomPeer& peer : readDicomPeers(profile))
        insertPeerSorted(peers_, std::move(peer));
    // The stored index counts lines of the sorted list, because `accept` writes `peers_` in list
    // order. An index out of range, such as the -1 written when OK was pressed with no selection,
    // leaves nothing selected and the details empty.
    const int last = readLastPeerIndex(profile);
    if (last >= 0 && last < static_cast<int>(peers_.size()))
        select(last);
    ownTitle_ = readOwnAETitle(profile);
}

void DicomParamsModel::select(int line)
{
    // Out of range only clears the selection; `shown_` keeps the last selected peer's details.
    if (line < 0 || line >= static_cast<int>(peers_.size())) {
        selected_ = -1;
        return;
    }
    selected_ = line;
    shown_ = peers_[static_cast<std::size_t>(line)];
}

PeerFields DicomParamsModel::fieldsForAdd() const
{
    return PeerFields{};
}

void DicomParamsModel::add(const PeerFields& fields)
{
    // `insertPeerSorted` returns the new line, so the added peer becomes selected and shown. Its
    // port is stored as text, so 11112 becomes "11112".
    select(insertPeerSorted(
        peers_, DicomPeer{fields.name, fields.host, fields.title, QString::number(fields.port)}));
}

std::optional<PeerFields> DicomParamsModel::fieldsForUpdate() const
{
    if (selected_ < 0)
        return std::nullopt;
    const DicomPeer& peer = peers_[static_cast<std::size_t>(selected_)];
    // Port text that does not start with a number, such as "abc", is offered as 104.
    return PeerFields{peer.name, peer.host, peer.title,
                      peerPortNumber(peer.port).value_or(kDefaultPeerPort)};
}

void DicomParamsModel::update(const PeerFields& fields)
{
    if (selected_ < 0)
        return;
    peers_.erase(peers_.begin() + selected_);
    add(fields);
}

void DicomParamsModel::remove()
{
    if (selected_ < 0)
        return;
    peers_.erase(peers_.begin() + selected_);
    selected_ = -1;
    // Unlike `select(-1)`, removing also empties the shown details.
    shown_ = DicomPeer{};
}

std::optional<EchoRequest> DicomParamsModel::testRequest() const
{
    if (selected_ < 0)
        return std::nullopt;
    // The own title is used as it is now, even before OK has saved it.
    return echoRequestFor(peers_[static_cast<std::size_t>(selected_)], ownTitle_);
}

void DicomParamsModel::accept(platform::Profile& profile) const
{
    // This is a line of the sorted list, or -1 when nothing is selected.
    writeLastPeerIndex(profile, selected_);
    writeDicomPeers(profile, peers_);
    writeOwnAETitle(profile, ownTitle_);
}

} // namespace tavion
