#include "FuzzMain.h"
#include "checks/SearchCheck.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkSearch)
