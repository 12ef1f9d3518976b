// Verification of a peer: one association, one C-ECHO, release.
#pragma once

#include "association.h"

namespace korva::ostrel {

bool echoPeer(const Peer& peer);

} // namespace korva::ostrel
