/*
 * Fuzzer executable for FuzzStreamEnvelope, seeded by SeedsStreamEnvelope through the target
 * macro.
 */
#include "FuzzMain.h"

VARNOTI_FUZZ_TARGET(FuzzStreamEnvelope, SeedsStreamEnvelope)
