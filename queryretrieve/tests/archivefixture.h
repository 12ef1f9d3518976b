// Shared helpers of the tests against real archives: the sample archive's files, a storescp
// destination on a free port, peers, and list walking.
#pragma once

#include "dicomfixtures.h"

#include "korva_test_support.h"
#include "queryretrieve/fendra32.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fendra::test {

inline DicomPeer loopbackPeer(const std::string& aeTitle, int port) {
    DicomPeer peer{};
    std::strcpy(peer.name, "Archive");
    std::strcpy(peer.host, "127.0.0.1");
    std::snprintf(peer.aeTitle, sizeof peer.aeTitle, "%s", aeTitle.c_str());
    peer.port = port;
    return peer;
}

template <typename Record> std::vector<const Record*> records(const Record* head) {
    std::vector<const Record*> all;
    for (; head; head = head->next)
        all.push_back(head);
    return all;
}

template <typename Record, typename Field>
std::set<std::string> fieldSet(const Record* head, Field field) {
    std::set<std::string> values;
    for (; head; head = head->next)
        values.insert(head->*field);
    return values;
}

// storescp writing every received object into its own directory.
class StoreDestination {
public:
    explicit StoreDestination(const std::string& aeTitle)
        : aeTitle_(aeTitle), port_(korva::test::freeLoopbackPort()),
          process_(
              {"storescp", "-aet", aeTitle, "-od", dir_.path().string(), std::to_string(port_)},
              (dir_.path().parent_path() / ("storescp-" + std::to_string(port_) + ".log"))
                  .string()) {
        ready_ = korva::test::waitForPort(port_);
    }
    bool ready() const { return ready_; }
    int port() const { return port_; }
    const std::string& aeTitle() const { return aeTitle_; }
    // Forgets what arrived so far.
    void clear() {
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            std::filesystem::remove_all(entry.path());
    }
    // Names of the files received so far.
    std::set<std::string> received() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    korva::test::TempDir dir_{"fendra-dest"};
    std::string aeTitle_;
    int port_;
    korva::test::ChildProcess process_;
    bool ready_ = false;
};

// The sample archive written as files into `dir`.
inline std::vector<std::filesystem::path> writeSampleArchive(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const ImageSpec& spec : sampleArchive())
        files.push_back(writeImage(dir, spec));
    return files;
}

inline const std::string kSampleRoot = "1.2.826.0.1.3680043.2.1143.77.";

} // namespace fendra::test
