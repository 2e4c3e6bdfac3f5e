/*
 * Fuzzer executable for FuzzBmp, seeded by SeedsBmp through VARNOTI_FUZZ_TARGET.
 */
#include "FuzzMain.h"

VARNOTI_FUZZ_TARGET(FuzzBmp, SeedsBmp)
