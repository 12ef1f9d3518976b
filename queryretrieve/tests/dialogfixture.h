// What the query dialog tests share: one Orthanc per test program loaded with the sample archive
// and a patient written with a lower-case sex, the store provider as a destination it knows, the
// settings in a temporary directory.
#pragma once

#include "archivefixture.h"
#include "providerdestination.h"

#include "queryretrieve/dialogs/querydialogmodel.h"

#include <cstdlib>
#include <memory>

namespace fendra::test {

inline const char* const kDialogDestinationAE = "KORVADEST";

// A study of February 1999 and one of December 1998 side by side, a caret in every name.
inline std::vector<InstanceAttributes> dialogArchive() {
    std::vector<InstanceAttributes> images = sampleArchive();
    InstanceAttributes lower = images.back();
    lower.patientId = "P4";
    lower.patientName = "doe^jane";
    lower.birthDate = "19660606";
    lower.sex = "f";
    lower.studyInstanceUid = kSampleRoot + "4";
    lower.studyDate = "19981201";
    lower.studyDescription = "DECEMBER";
    lower.studyId = "ST4";
    lower.seriesInstanceUid = lower.studyInstanceUid + ".1";
    lower.sopInstanceUid = lower.seriesInstanceUid + ".1";
    images.push_back(lower);
    return images;
}

class DialogArchive {
public:
    DialogArchive()
        : destination_(kDialogDestinationAE),
          server_("ORTHANCQR", {{"korvadest", kDialogDestinationAE, destination_.port()}}) {
        ready_ = destination_.ready() && server_.running();
        for (const InstanceAttributes& instance : dialogArchive())
            ready_ = ready_ && server_.upload(writeImage(files_.path(), instance));
    }
    bool ready() const { return ready_; }
    ProviderDestination& destination() { return destination_; }
    DicomPeer peer() const { return loopbackPeer("ORTHANCQR", server_.dicomPort()); }

private:
    korva::test::TempDir files_{"fendra-dialog-files"};
    ProviderDestination destination_;
    korva::test::OrthancServer server_;
    bool ready_ = false;
};

// XDG_CONFIG_HOME pointed at a fresh directory for the lifetime of the object.
class TemporarySettings {
public:
    TemporarySettings() { setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1); }
    ~TemporarySettings() { unsetenv("XDG_CONFIG_HOME"); }
    std::filesystem::path file() const { return dir_.path() / "Korva" / "Fendra32.conf"; }

private:
    korva::test::TempDir dir_{"fendra-settings"};
};

inline DicomPeer namedPeer(const char* name, const std::string& aeTitle, int port) {
    DicomPeer peer = loopbackPeer(aeTitle, port);
    std::snprintf(peer.name, sizeof peer.name, "%s", name);
    return peer;
}

} // namespace fendra::test
