// Writes the benchmark collection (COUNT files, 2,000 by default) into DIR.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/collection.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: export_bench_collection DIR [COUNT]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const unsigned long cFiles = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 2000;
    mkdir(dir.c_str(), 0777);
    for (uint32_t i = 0; i < cFiles; ++i) {
        const auto [name, bytes] = benchfiles::CollectionFile(i);
        mkdir((dir + "/" + name.substr(0, name.find('/'))).c_str(), 0777);
        const std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "export_bench_collection: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
