#pragma once

// The prompt seam moved to the UI foundation, so that windows which do not
// use the booking editor can share it.
#include "ui/messageprompt.h"
