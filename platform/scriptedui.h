// The scripted test double of the user-interface service; it is declared beside the interface
// in ui.h, so either header gives it.
#pragma once

#include "ui.h"
