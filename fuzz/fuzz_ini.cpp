#include "FuzzMain.h"
#include "checks/IniCheck.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkIni)
