/*
 * Fuzzer executable for FuzzObjectRows, seeded by SeedsObjectRows through the target macro.
 */
#include "FuzzMain.h"

VARNOTI_FUZZ_TARGET(FuzzObjectRows, SeedsObjectRows)
