#include "FuzzMain.h"
#include "checks/MaskCheck.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkMasks)
