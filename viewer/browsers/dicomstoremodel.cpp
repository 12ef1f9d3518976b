/*
 * Holds the store dialog's state without its widgets: the peers sorted as in the peers dialog, the
 * selected line, and the edit texts remembered in the "Anonymization" section. The two check box
 * options live in one function-local static shared by every model. They therefore carry over from
 * one run of the dialog to the next within a session, but are never saved to the profile. `store`
 * validates the fields, saves them with the selected line, and builds the choice.
 */
#include "viewer/browsers/dicomstoremodel.h"

#include "viewer/browsers/dialogfields.h"

#include <algorithm>

namespace tavion {
namespace {

QString section()
{
    return QString::fromLatin1(kAnonymizationSection);
}

bool writable(QChar c)
{
    const char16_t code = c.unicode();
    // Accepts printable ASCII (0x20 to 0x7E) and Latin-1 from 0xA0 to 0xFF. Control characters,
    // DEL, 0x80 to 0x9F and anything above 0xFF are refused, so 'é' (0xE9) passes and '€' (0x20AC)
    // does not.
    return (code >= 0x20 && code < 0x7f) || (code >= 0xa0 && code <= 0xff);
}

} // namespace

StoreOptions& storeOptions()
{
    // The static is created on first use and starts with both options off.
    static StoreOptions options;
    return options;
}

std::optional<DarkenRect> DicomStoreChoice::darkenRect() const
{
    // `rect` is filled even when darkening is off; this method hides it in that case.
    if (!darken)
        return std::nullopt;
    return rect;
}

std::optional<QString> anonymizationValueProblem(const QString& newName, const QString& newId)
{
    // The tests run in a fixed order, so a name holding both a backslash and a '€' reports only
    // the backslash.
    if (newName.contains(QLatin1Char('\\')) || newId.contains(QLatin1Char('\\')))
        return QString::fromLatin1(kTextBackslash);
    if (!std::all_of(newName.begin(), newName.end(), writable) ||
        !std::all_of(newId.begin(), newId.end(), writable))
        return QString::fromLatin1(kTextUnwritableCharacter);
    // `size` counts UTF-16 units. Every accepted character fits in one unit, so 64 characters pass
    // and 65 are refused.
    if (newId.size() > kMaxPatientIdLength)
        return QString::fromLatin1(kTextIdTooLong);
    return std::nullopt;
}

DicomStoreModel::DicomStoreModel(const platform::Profile& profile, const QString& ownTitle)
    : ownTitle_(ownTitle)
{
    for (DicomPeer& peer : readDicomPeers(profile))
        insertPeerSorted(peers_, std::move(peer));
    select(readLastPeerIndex(profile));
    newName = profile.readString(section(), "LastName", QString());
    newId = profile.readString(section(), "LastId", QString());
    // The integers are stored as numbers and shown again as text; an absent value shows as "0".
    top = QString::number(profile.readInt(section(), "LastTop", 0));
    left = QString::number(profile.readInt(section(), "LastLeft", 0));
    bottom = QString::number(profile.readInt(section(), "LastBottom", 0));
    right = QString::number(profile.readInt(section(), "LastRight", 0));
}

void DicomStoreModel::select(int line)
{
    // Any line out of range, including the -1 of an emptied combo, becomes no selection.
    selected_ = line >= 0 && line < static_cast<int>(peers_.size()) ? line : -1;
}

void DicomStoreModel::toggleAnonymize()
{
    storeOptions().anonymize = !storeOptions().anonymize;
}

void DicomStoreModel::toggleDarken()
{
    storeOptions().darken = !storeOptions().darken;
}

std::optional<EchoRequest> DicomStoreModel::testRequest() const
{
    if (selected_ < 0)
        return std::nullopt;
    return echoRequestFor(peers_[static_cast<std::size_t>(selected_)], ownTitle_);
}

std::optional<DicomStoreChoice> DicomStoreModel::store(platform::Profile& profile) const
{
    if (selected_ < 0)
        return std::nullopt;
    const std::optional<int> topValue = integerFieldValue(top);
    const std::optional<int> leftValue = integerFieldValue(left);
    const std::optional<int> bottomValue = integerFieldValue(bottom);
    const std::optional<int> rightValue = integerFieldValue(right);
    // All four rectangle fields must be integers, even when darkening is off.
    if (!topValue || !leftValue || !bottomValue || !rightValue) {
        showViewerMessage(kTextEnterInteger);
        return std::nullopt;
    }
    // A copy is taken so the checks and the choice use the same options.
    const StoreOptions options = storeOptions();
    // The new name and ID are checked only when anonymizing; otherwise they are saved as typed.
    if (options.anonymize) {
        if (const auto problem = anonymizationValueProblem(newName, newId)) {
            showViewerMessage(*problem);
            return std::nullopt;
        }
    }
    const DicomPeer& peer = peers_[static_cast<std::size_t>(selected_)];
    // The profile is written only after every check has passed.
    writeLastPeerIndex(profile, selected_);
    profile.writeString(section(), "LastName", newName);
    profile.writeString(section(), "LastId", newId);
    profile.writeInt(section(), "LastTop", *topValue);
    profile.writeInt(section(), "LastLeft", *leftValue);
    profile.writeInt(section(), "LastBottom", *bottomValue);
    profile.writeInt(section(), "LastRight", *rightValue);
    // A port that is not a number is sent as 0. `DarkenRect` takes left, top, right, bottom, which
    // is not the order in which the edits are stored.
    return DicomStoreChoice{ownTitle_,
                            peer.host,
                            peer.title,
                            peerPortNumber(peer.port).value_or(0),
                            options.anonymize,
                            options.darken,
                            newName,
                            newId,
                            DarkenRect{*leftValue, *topValue, *rightValue, *bottomValue}};
}

} // namespace tavion
