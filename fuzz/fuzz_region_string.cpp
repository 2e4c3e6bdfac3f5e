/*
 * Fuzzer executable for FuzzRegionString, seeded by SeedsRegionString through the target macro.
 */
#include "FuzzMain.h"

VARNOTI_FUZZ_TARGET(FuzzRegionString, SeedsRegionString)
