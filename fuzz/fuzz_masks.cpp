#include "checks/MaskCheck.h"
#include "FuzzMain.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkMasks)
