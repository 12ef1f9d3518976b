// Any text as a peer list string: the parser stays inside its 2047 characters and 8558
// entries, and every peer it keeps has terminated fields that are not empty.
#include "queryretrieve/engine/peerlist.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<DicomPeer> peers = fendra::engine::parsePeerList(text.c_str());
    if (peers.size() > fendra::engine::kPeerListMaxEntries)
        std::abort();
    for (const DicomPeer& peer : peers) {
        const std::size_t name = strnlen(peer.name, sizeof peer.name);
        const std::size_t host = strnlen(peer.host, sizeof peer.host);
        const std::size_t aeTitle = strnlen(peer.aeTitle, sizeof peer.aeTitle);
        if (name == 0 || name == sizeof peer.name || host == 0 || host == sizeof peer.host ||
            aeTitle == 0 || aeTitle == sizeof peer.aeTitle)
            std::abort();
    }
    return 0;
}
