// Ostrel32, the DICOM network client library: verification (C-ECHO) and storage (C-STORE) of one
// file, each one complete blocking exchange with one peer. Every result is 0 for failure.
#pragma once

#define OSTREL32_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Non-zero when the peer at host:port answered a C-ECHO with success.
OSTREL32_API int kvDcmEcho(const char* callingAETitle, const char* calledAETitle, const char* host,
                           int port);

// Sends the DICOM file `filePath` by C-STORE; non-zero when the peer's response status was
// success or a warning. The file's own transfer syntax and the uncompressed ones are proposed.
OSTREL32_API int kvDcmStore(const char* callingAETitle, const char* calledAETitle, const char* host,
                            int port, const char* filePath);

// Switch the debug and verbose diagnostics, written to standard output.
OSTREL32_API void kvDcmSetDebug(int on);
OSTREL32_API void kvDcmSetVerbose(int on);

// Time-out in seconds for connecting, for the association answer and for each response
// (default 30). A value below 1 restores the default.
OSTREL32_API void kvDcmSetTimeout(int seconds);

#ifdef __cplusplus
}
#endif
