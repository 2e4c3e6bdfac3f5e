/*
 * Reads /proc/buddyinfo and adds up the free memory that lies in blocks of order 9 and above,
 * counting each larger block as the number of 2 MB blocks it holds. LargePagesAreFreeFor then
 * checks whether half of that total still covers a request. The parser goes line by line and skips
 * lines that do not contain "zone". A line with a malformed or oversized count, or with more than
 * 17 counts, adds nothing at all rather than a partial sum. Off x86-64 Linux the answer is always
 * false.
 */
#include "gfx/LargePages.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace varnoti {

namespace {
// With 4 KB pages an order-9 block is 2 MB, and each order above doubles it. Example: a count of 3
// at order 11 adds 3 << 2 = 12 blocks, which is 24 MB.
constexpr int kLargeOrder = 9; // 4 KB << 9 = 2 MB
constexpr size_t kLargeBytes = size_t(2) << 20;
constexpr int kMaxOrder = 16;
} // namespace

size_t FreeLargePageBytes(std::string_view Text) {
    size_t blocks = 0; // in 2 MB units
    while (!Text.empty()) {
        const size_t end = Text.find('\n');
        std::string_view line = Text.substr(0, end);
        // A last line without a newline takes the rest of the text, and the loop then ends.
        Text = end == std::string_view::npos ? std::string_view() : Text.substr(end + 1);
        // "Node 0, zone   Normal  c0 c1 ... c10": the counts follow the zone's name.
        const size_t zone = line.find("zone");
        if (zone == std::string_view::npos) continue;
        // Steps past "zone", the spaces after it and the zone's name, so that i lands on the first
        // count.
        size_t i = zone + 4;
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i; // the name
        int order = 0;
        bool bad = false;
        size_t lineBlocks = 0;
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i >= line.size()) break;
            size_t count = 0;
            size_t digits = 0;
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
                // Past 2^40 more digits could overflow size_t. The line is marked bad, but its
                // digits are still consumed so the scan stays in step.
                if (count > (size_t(1) << 40)) bad = true;
                count = count * 10 + size_t(line[i] - '0');
                ++i;
                ++digits;
            }
            // A token without digits, or an 18th count (order 17), makes the whole line
            // unreadable.
            if (digits == 0 || order > kMaxOrder) {
                bad = true;
                break;
            }
            if (order >= kLargeOrder) lineBlocks += count << (order - kLargeOrder);
            ++order;
        }
        // Only lines that parsed completely add to the total.
        if (!bad) blocks += lineBlocks;
    }
    return blocks * kLargeBytes;
}

bool LargePagesAreFreeFor(size_t Bytes) {
#if defined(__linux__) && defined(__x86_64__)
    const int fd = ::open("/proc/buddyinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Reading stops when the buffer is full, so only the first 8192 bytes are parsed.
    char text[8192];
    size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, text + got, sizeof text - got);
        // End of file or a read error ends the loop; whatever was already read is still parsed.
        if (n <= 0) break;
        got += size_t(n);
        if (got == sizeof text) break;
    }
    ::close(fd);
    // Halving the total requires the free 2 MB blocks to cover Bytes twice. Example: 64 MB held in
    // such blocks allows requests of up to 32 MB.
    return FreeLargePageBytes(std::string_view(text, got)) / 2 >= Bytes;
#else
    (void)Bytes;
    return false;
#endif
}

} // namespace varnoti
