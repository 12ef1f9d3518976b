// The verification the query dialog runs before each update: the network client's C-ECHO.
#pragma once

#include "queryretrieve/dialogs/querydialogmodel.h"

namespace fendra::dialogs {

Verifier networkClientVerifier();

} // namespace fendra::dialogs
