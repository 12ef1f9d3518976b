/*
 * Holds the one settings instance, built on first use, and picks the C-FIND and C-MOVE SOP class
 * UIDs from its patientRoot switch.
 */
#include "queryretrieve/engine/enginesettings.h"

namespace fendra::engine {

EngineSettings& settings() {
    static EngineSettings instance;
    return instance;
}

const char* findModel() {
    return settings().patientRoot ? "1.2.840.10008.5.1.4.1.2.1.1" : "1.2.840.10008.5.1.4.1.2.2.1";
}

const char* moveModel() {
    return settings().patientRoot ? "1.2.840.10008.5.1.4.1.2.1.2" : "1.2.840.10008.5.1.4.1.2.2.2";
}

} // namespace fendra::engine
