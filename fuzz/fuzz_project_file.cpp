/*
 * Fuzzer executable for FuzzProjectFile, seeded by SeedsProjectFile through the target macro.
 */
#include "FuzzMain.h"

VARNOTI_FUZZ_TARGET(FuzzProjectFile, SeedsProjectFile)
