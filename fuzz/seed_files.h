// What the seed writers share: writing the named files into the directory given as the only
// argument.
#ifndef TARVELO_FUZZ_SEED_FILES_H
#define TARVELO_FUZZ_SEED_FILES_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/icon_builder.h"

// The seed writer's main: 0 when every file was written, 1 when one could not be, 2 for a wrong
// command line.
inline int WriteSeedFiles(int argc, char** argv, const std::vector<std::pair<std::string, fixture::Bytes>>& seeds) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    for (const auto& [name, bytes] : seeds) {
        const std::string path = std::string(argv[1]) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}

#endif
