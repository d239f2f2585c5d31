#include "checks/IniCheck.h"
#include "FuzzMain.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkIni)
