#include "checks/DdeCheck.h"
#include "FuzzMain.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkDdeMessages)
