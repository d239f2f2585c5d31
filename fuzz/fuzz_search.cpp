// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzMain.h"
#include "checks/SearchCheck.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkSearch)
