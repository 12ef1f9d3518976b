// Peer list strings, the text form in which a host program hands its registered archives:
// entries "name*host*port*AETITLE" each ended by a backslash, parsed into DicomPeer records.
#pragma once

#include "queryretrieve/fendra32.h"

#include <string_view>
#include <vector>

namespace fendra::engine {

inline constexpr std::size_t kPeerListMaxLength = 2047;
inline constexpr std::size_t kPeerListMaxEntries = 8558;

// One entry as by "%[^*]*%[^*]*%d*%s"; false when it does not yield all four fields.
bool parsePeerEntry(std::string_view entry, DicomPeer& peer);
// Every well-formed entry of the first 2047 characters, in order, at most 8558 of them.
std::vector<DicomPeer> parsePeerList(const char* text);

} // namespace fendra::engine
