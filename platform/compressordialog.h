// The compressor choice dialog of the Qt user-interface service.
#pragma once

#include "platform/videocompressor.h"

#include <optional>

class QWidget;

namespace platform {

// Modal over `owner`; opens on the last choice made in the process, nothing on cancel.
std::optional<CompressorChoice> showCompressorDialog(QWidget* owner);

} // namespace platform
