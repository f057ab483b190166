#pragma once

// The recorder moved beside the prompt seam in the UI foundation.
#include "../ui/promptrecorder.h"
