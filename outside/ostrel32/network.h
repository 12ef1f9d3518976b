// A requestor network of the toolkit for one exchange: our no-delay transport layer and the
// current time-outs. The destructor drops it and gives the toolkit's process-wide time-outs
// back their earlier values, which other users of the toolkit in the process (the
// query/retrieve library) rely on.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>

namespace korva::ostrel {

class Network {
public:
    explicit Network(int timeoutSeconds);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    bool ready() const { return network_ != nullptr; }
    T_ASC_Network* get() const { return network_; }
    int timeoutSeconds() const { return timeoutSeconds_; }

private:
    T_ASC_Network* network_ = nullptr;
    int timeoutSeconds_;
    Sint32 savedConnectionTimeout_;
    Sint32 savedSendTimeout_;
    Sint32 savedReceiveTimeout_;
};

} // namespace korva::ostrel
