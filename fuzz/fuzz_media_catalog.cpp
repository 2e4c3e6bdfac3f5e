/*
 * Fuzzer executable for FuzzMediaCatalog, seeded by SeedsMediaCatalog through the target macro.
 */
#include "FuzzMain.h"

VARNOTI_FUZZ_TARGET(FuzzMediaCatalog, SeedsMediaCatalog)
