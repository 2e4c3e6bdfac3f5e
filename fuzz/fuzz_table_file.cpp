/*
 * Fuzzer executable for FuzzTableFile, seeded by SeedsTableFile through the target macro.
 */
#include "FuzzMain.h"

VARNOTI_FUZZ_TARGET(FuzzTableFile, SeedsTableFile)
