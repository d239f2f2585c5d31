// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzMain.h"
#include "checks/DdeCheck.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkOpenCommand)
