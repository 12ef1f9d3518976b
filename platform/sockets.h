// Start-up of the socket layer. POSIX sockets need no start-up; what is left is that a write
// to a connection the peer has closed must fail with EPIPE instead of ending the program.
#pragma once

namespace platform {

// Ignores SIGPIPE for the whole process; always succeeds (returns true).
bool startSockets();

} // namespace platform
