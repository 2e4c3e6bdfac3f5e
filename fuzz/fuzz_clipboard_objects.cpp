/*
 * Fuzzer executable for FuzzClipboardObjects, seeded by SeedsClipboardObjects through the target
 * macro.
 */
#include "FuzzMain.h"

VARNOTI_FUZZ_TARGET(FuzzClipboardObjects, SeedsClipboardObjects)
