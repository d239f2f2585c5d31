#include "FuzzMain.h"
#include "checks/AddressCheck.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkAddress)
