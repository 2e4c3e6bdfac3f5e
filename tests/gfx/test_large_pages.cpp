#include "gfx/LargePages.h"

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

constexpr size_t MB2 = size_t(2) << 20;

// A machine with long uptime: plenty of small free blocks in Normal, most
// whole 2 MB and 4 MB blocks in DMA32.
constexpr const char* kSplitUp =
    "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
    "Node 0, zone    DMA32      3      4      3      2      4      3      2      1      1      3    752 \n"
    "Node 0, zone   Normal 134437  70261  73628  24062   9067   2591    876     59      6     29    149 \n";

struct TCase {
    const char* Name;
    const char* Text;
    size_t Bytes;
};

const TCase kCases[] = {
    // order 9 counts once, order 10 twice: DMA 1 + 2*3, DMA32 3 + 2*752, Normal 29 + 2*149
    {"three zones", kSplitUp, (7 + 1507 + 327) * MB2},
    {"empty", "", 0},
    {"no zone lines", "garbage\nmore garbage\n", 0},
    {"no large blocks", "Node 0, zone Normal 100 50 25 12 6 3 1 0 0 0 0\n", 0},
    {"last line without a newline", "Node 0, zone Normal 0 0 0 0 0 0 0 0 0 2 1", 4 * MB2},
    {"fewer orders than 2 MB", "Node 0, zone Normal 5 5 5 5\n", 0},
    {"a line with a word among the counts is left out",
     "Node 0, zone Normal 0 0 0 0 0 0 0 0 0 x 1\nNode 0, zone DMA32 0 0 0 0 0 0 0 0 0 1 0\n", MB2},
    {"two nodes add up",
     "Node 0, zone Normal 0 0 0 0 0 0 0 0 0 1 0\nNode 1, zone Normal 0 0 0 0 0 0 0 0 0 0 1\n", 3 * MB2},
};

} // namespace

TEST(LargePages, FreeWholeBlocksAreCountedFromTheBuddyTable) {
    for (const TCase& c : kCases) EXPECT_EQ(FreeLargePageBytes(c.Text), c.Bytes) << c.Name;
}

TEST(LargePages, ThisMachineAnswersWithoutFailing) {
    // Whatever the machine holds, no buffer is larger than all its memory.
    EXPECT_FALSE(LargePagesAreFreeFor(size_t(1) << 60));
}
