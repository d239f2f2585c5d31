// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzMain.h"
#include "checks/MaskCheck.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkMasks)
