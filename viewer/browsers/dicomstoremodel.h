// The store dialog (146) without its widgets: the destination peer, the anonymisation choices
// remembered in section "Anonymization", the enabling rules, Test and Store.
#pragma once

#include "platform/profile.h"
#include "viewer/browsers/anonymizer.h"
#include "viewer/browsers/dicompeer.h"
#include "viewer/browsers/peerecho.h"

#include <optional>
#include <vector>

namespace tavion {

// The two check boxes' options: they live for the run (both off at start), not in the profile.
struct StoreOptions {
    bool anonymize = false;
    bool darken = false;
};
StoreOptions& storeOptions();

// What the user chose with "Store".
struct DicomStoreChoice {
    QString ownTitle; // calling AE title
    QString host;
    QString calledTitle;
    int port = 0; // the peer's port text read as a number; 0 when it is none
    bool anonymize = false;
    bool darken = false;
    QString newName;
    QString newId;
    DarkenRect rect;

    // The rectangle to darken, when darkening was chosen.
    std::optional<DarkenRect> darkenRect() const;
};

inline constexpr const char* kAnonymizationSection = "Anonymization";
// The longest Patient ID a data set holds.
inline constexpr int kMaxPatientIdLength = 64;
inline constexpr const char* kTextIdTooLong =
    "The new Id is too long: a Patient ID holds at most 64 characters.";
inline constexpr const char* kTextBackslash =
    "The new Name and Id cannot contain a backslash (\\).";
inline constexpr const char* kTextUnwritableCharacter =
    "The new Name and Id can only hold printable Latin-1 characters.";

// Why a new name and ID cannot be written into a data set; nothing when they can.
std::optional<QString> anonymizationValueProblem(const QString& newName, const QString& newId);

class DicomStoreModel {
public:
    // Reads the peers, selects "LastPeerIndex" and the remembered values; `ownTitle` is the
    // calling title the caller chose.
    DicomStoreModel(const platform::Profile& profile, const QString& ownTitle);

    const std::vector<DicomPeer>& peers() const { return peers_; }
    int selected() const { return selected_; }
    void select(int line);

    // The edits' contents; integers are kept as typed and checked at Store.
    QString newName;
    QString newId;
    QString top;
    QString left;
    QString bottom;
    QString right;

    // The check boxes and what they enable.
    bool anonymizeChecked() const { return storeOptions().anonymize; }
    bool darkenChecked() const { return storeOptions().darken; }
    bool nameAndIdEnabled() const { return storeOptions().anonymize; }
    bool darkenBoxEnabled() const { return storeOptions().anonymize; }
    bool rectangleEnabled() const { return storeOptions().darken; }
    void toggleAnonymize();
    void toggleDarken();

    // "Test": as in the peers dialog.
    std::optional<EchoRequest> testRequest() const;

    // "Store": nothing without a selected peer; a refused field shows its message and gives
    // nothing. Otherwise writes the remembered values and gives the choice.
    std::optional<DicomStoreChoice> store(platform::Profile& profile) const;

private:
    std::vector<DicomPeer> peers_;
    int selected_ = -1;
    QString ownTitle_;
};

} // namespace tavion
