// One connection on its worker: receive the association request, then either negotiate, run
// the command loop and release or abort, or refuse it; always drop and destroy.
#pragma once

#include "servicecontext.h"

struct T_ASC_Association;

#include <atomic>
#include <functional>

namespace nimbre {

class AssociationSession {
public:
    enum class Outcome { NoRequest, Served, Refused };

    // `socketSlot` receives the accepted socket while the association runs (-1 otherwise).
    AssociationSession(const ServiceContext& context, std::atomic<int>& socketSlot);
    // Accepts the connection and waits (bounded) for its request; `requestOver` is told once
    // it arrived or failed. The association is then served if `claimSlot` grants one of the
    // limited slots, and refused transiently otherwise.
    Outcome run(const std::function<void()>& requestOver, const std::function<bool()>& claimSlot);

private:
    void serve(T_ASC_Association* assoc);
    void refuse(T_ASC_Association* assoc);

    const ServiceContext& ctx_;
    std::atomic<int>& socketSlot_;
    AssociationSwitches switches_;
};

} // namespace nimbre
