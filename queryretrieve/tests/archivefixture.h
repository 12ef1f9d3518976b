// Shared helpers of the tests against real archives: the sample archive's files, peers, and list
// walking.
#pragma once

#include "dicomfixtures.h"

#include "queryretrieve/fendra32.h"

#include <cstdio>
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

// Follows the `next` links from `head` and keeps the nodes in list order. A null head gives an
// empty vector.
template <typename Record> std::vector<const Record*> records(const Record* head) {
    std::vector<const Record*> all;
    for (; head; head = head->next)
        all.push_back(head);
    return all;
}

// Collects the value of one member, given as a member pointer such as a char-array field, from
// each node. The set drops duplicates and sorts the values, so tests can compare contents without
// depending on order.
template <typename Record, typename Field>
std::set<std::string> fieldSet(const Record* head, Field field) {
    std::set<std::string> values;
    for (; head; head = head->next)
        values.insert(head->*field);
    return values;
}

// The sample archive written as files into `dir`.
inline std::vector<std::filesystem::path> writeSampleArchive(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const InstanceAttributes& instance : sampleArchive())
        files.push_back(writeImage(dir, instance));
    return files;
}

// Same prefix as the root in sampleArchive(). Study UIDs there are this prefix plus the study
// number, so study 4 becomes kSampleRoot + "4".
inline const std::string kSampleRoot = "1.2.999.5.71.3.9.4.77.";

} // namespace fendra::test
