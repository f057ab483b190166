#pragma once

// The prompt lives with the UI foundation so that every window can share
// it; this name is kept for the booking area's includes.
#include "ui/messageprompt.h"
