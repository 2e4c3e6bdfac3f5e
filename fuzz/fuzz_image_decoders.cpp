/*
 * Fuzzer executable for FuzzImageDecoders, seeded by SeedsImageDecoders through the target macro.
 */
#include "FuzzMain.h"

VARNOTI_FUZZ_TARGET(FuzzImageDecoders, SeedsImageDecoders)
