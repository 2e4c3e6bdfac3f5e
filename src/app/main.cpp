#include "base/Version.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: varnoti [FILE]\n");
            return 0;
        }
    }
    std::printf("%s %s\n", varnoti::kProductName, varnoti::kVersionString);
    return 0;
}
