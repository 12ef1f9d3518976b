/*
 * Parses a peer list into DicomPeer records. Entries are separated by backslashes, and each one
 * has the form name*host*port*AE title. A malformed entry is skipped and does not end the list.
 * The text is read up to kPeerListMaxLength characters, and at most kPeerListMaxEntries peers are
 * kept.
 */
#include "queryretrieve/engine/peerlist.h"

#include "queryretrieve/engine/recordlist.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace fendra::engine {

namespace {

// A run of at least one character up to the next star, and that star.
bool takeUntilStar(std::string_view& rest, std::string& field) {
    const std::size_t star = rest.find('*');
    // A star at the start would mean an empty field, so it is refused, as is a field with no star
    // after it.
    if (star == 0 || star == std::string_view::npos)
        return false;
    field.assign(rest.substr(0, star));
    rest.remove_prefix(star + 1);
    return true;
}

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A decimal integer after optional blanks and sign, as %d reads it; one that does not fit a
// 32-bit integer is refused rather than wrapped.
bool takeInteger(std::string_view& rest, int32_t& value) {
    while (!rest.empty() && isBlank(rest.front()))
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int64_t magnitude = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) {
        magnitude = magnitude * 10 + (rest[digits] - '0');
        // The magnitude may reach one above the largest int32, so that -2147483648 still parses.
        // Larger runs stop at once, before the 64-bit value could overflow.
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return false;
        ++digits;
    }
    if (digits == 0)
        return false;
    const int64_t signedValue = negative ? -magnitude : magnitude;
    // For example, "2147483648" passes the loop but is refused here because it is positive, while
    // "-2147483648" is kept.
    if (signedValue > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(signedValue);
    rest.remove_prefix(digits);
    return true;
}

} // namespace

bool parsePeerEntry(std::string_view entry, DicomPeer& peer) {
    std::string name;
    std::string host;
    int32_t port = 0;
    std::string_view rest = entry;
    if (!takeUntilStar(rest, name) || !takeUntilStar(rest, host) || !takeInteger(rest, port))
        return false;
    // The star must follow the digits directly. Blanks or other text after the port make the entry
    // invalid.
    if (rest.empty() || rest.front() != '*')
        return false;
    rest.remove_prefix(1);
    // Blanks before the AE title are skipped, and the title ends at the first blank. For example,
    // "Main*archive1*104* STORE extra" gives the AE title "STORE".
    while (!rest.empty() && isBlank(rest.front()))
        rest.remove_prefix(1);
    std::size_t length = 0;
    while (length < rest.size() && !isBlank(rest[length]))
        ++length;
    if (length == 0)
        return false;
    // The peer is cleared first, so no field of an earlier value survives.
    peer = DicomPeer{};
    setField(peer.name, name);
    setField(peer.host, host);
    setField(peer.aeTitle, std::string(rest.substr(0, length)));
    peer.port = port;
    return true;
}

std::vector<DicomPeer> parsePeerList(const char* text) {
    std::vector<DicomPeer> peers;
    if (!text)
        return peers;
    std::string_view rest(text, strnlen(text, kPeerListMaxLength));
    while (!rest.empty() && peers.size() < kPeerListMaxEntries) {
        // The last entry has no backslash after it. An empty entry between two backslashes fails
        // to parse and is skipped.
        const std::size_t end = rest.find('\\');
        const std::string_view entry = rest.substr(0, end);
        DicomPeer peer;
        if (parsePeerEntry(entry, peer))
            peers.push_back(peer);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return peers;
}

} // namespace fendra::engine
