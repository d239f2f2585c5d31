#pragma once

// The unit lives in framework/ now; this name stays only until the last
// includer of the old path is switched, then the file goes.
#include "framework/NativeNames.h"
