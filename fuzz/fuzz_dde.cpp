#include "FuzzMain.h"
#include "checks/DdeCheck.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkDdeMessages)
