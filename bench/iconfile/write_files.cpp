// Writes the benchmark files into the directory given, for measuring other readers on them.
#include <cstdio>
#include <string>

#include "iconfile/bench_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: iconfile_bench_files DIR\n");
        return 2;
    }
    for (const auto& [name, bytes] : benchfiles::All()) {
        const std::string path = std::string(argv[1]) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "iconfile_bench_files: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
