#include "checks/AddressCheck.h"
#include "FuzzMain.h"

PAGELENS_FUZZ_TARGET(FuzzCheck::checkAddress)
