// A TCP socket listening on 127.0.0.1 at a port the system picks, which never accepts: clients
// connect into its backlog and then hear nothing. Closed when it goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fendra::test {

class LoopbackListener {
public:
    explicit LoopbackListener(int backlog) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address_;
        listening_ = socket_ >= 0 &&
                     bind(socket_, reinterpret_cast<sockaddr*>(&address_), sizeof address_) == 0 &&
                     listen(socket_, backlog) == 0 &&
                     getsockname(socket_, reinterpret_cast<sockaddr*>(&address_), &length) == 0;
    }
    ~LoopbackListener() {
        if (socket_ >= 0)
            close(socket_);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool listening() const { return listening_; }
    // The bound address, port included, for connect().
    const sockaddr_in& address() const { return address_; }
    int port() const { return ntohs(address_.sin_port); }

private:
    int socket_;
    sockaddr_in address_{};
    bool listening_ = false;
};

} // namespace fendra::test
