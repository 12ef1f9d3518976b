// One received association on its worker (or, when refused, on the polling thread): receive,
// negotiate, run the command loop, release or abort, and always drop and destroy.
#pragma once

#include "servicecontext.h"

#include <atomic>

namespace nimbre {

class AssociationSession {
public:
    // `socketSlot` receives the accepted socket while the association runs (-1 otherwise).
    AssociationSession(const ServiceContext& context, std::atomic<int>& socketSlot);
    void serve();
    void refuse();

private:
    const ServiceContext& ctx_;
    std::atomic<int>& socketSlot_;
    AssociationSwitches switches_;
};

} // namespace nimbre
