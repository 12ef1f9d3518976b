#include "decoders.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>

namespace korva::ostrel {
namespace {
struct CleanupAtExit {
    ~CleanupAtExit() {
        DJLSDecoderRegistration::cleanup();
        DJDecoderRegistration::cleanup();
        DcmRLEDecoderRegistration::cleanup();
    }
};
} // namespace

void registerDecoders() {
    static const CleanupAtExit cleanup;
    // The registry is the toolkit's, shared with every other user in the process, which may have
    // cleaned it up since our last call; registering again is a no-op while they are there.
    DcmRLEDecoderRegistration::registerCodecs();
    DJDecoderRegistration::registerCodecs();
    DJLSDecoderRegistration::registerCodecs();
}

} // namespace korva::ostrel
