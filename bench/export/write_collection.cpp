// Writes the benchmark collection (COUNT files, 2,000 by default) into DIR, or with --seven the
// Windows icon of seven 32-bit images that single runs are timed on into FILE.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/collection.h"

namespace {

bool WriteFile(const std::string& path, const fixture::Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0) return true;
    std::fprintf(stderr, "export_bench_collection: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--seven") return WriteFile(argv[2], benchfiles::WinIconSeven32()) ? 0 : 1;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr,
                     "usage: export_bench_collection DIR [COUNT]\n       export_bench_collection --seven FILE\n");
        return 2;
    }
    const std::string dir = argv[1];
    const unsigned long cFiles = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 2000;
    mkdir(dir.c_str(), 0777);
    for (uint32_t i = 0; i < cFiles; ++i) {
        const auto [name, bytes] = benchfiles::CollectionFile(i);
        mkdir((dir + "/" + name.substr(0, name.find('/'))).c_str(), 0777);
        if (!WriteFile(dir + "/" + name, bytes)) return 1;
    }
    return 0;
}
