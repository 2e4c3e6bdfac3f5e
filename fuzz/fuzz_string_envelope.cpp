/*
 * Fuzzer executable for FuzzStringEnvelope, seeded by SeedsStringEnvelope through the target
 * macro.
 */
#include "FuzzMain.h"

VARNOTI_FUZZ_TARGET(FuzzStringEnvelope, SeedsStringEnvelope)
