#include "checks/SearchCheck.h"
#include "FuzzMain.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkSearch)
