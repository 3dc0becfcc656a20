// A real temporary directory for the file-service tests, removed with everything in it.
#ifndef TARVELO_TESTS_DOS_TEMP_DIR_H
#define TARVELO_TESTS_DOS_TEMP_DIR_H

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/tarvelo-dos-XXXXXX";
        // mkdtemp replaces the X characters in place, so name must be a writable array, not a
        // pointer to a literal.
        path_ = mkdtemp(name);
        // A real path, so that it compares with what getcwd reports.
        char* real = realpath(path_.c_str(), nullptr);
        path_ = real;
        std::free(real);
    }
    ~TempDir() {
        // FTW_DEPTH visits a directory after its contents, since remove only deletes empty
        // directories; FTW_PHYS removes symbolic links themselves instead of following them out of
        // the tree.
        nftw(
            path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    // The destructor deletes the directory, so a copy going out of scope would remove it under the
    // other object.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        int fd = open((*this / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            if (write(fd, bytes.data(), bytes.size()) < 0) {
            }
            close(fd);
        }
    }
    // Creates one level only: for "a/b", "a" must already exist.
    void MakeDir(const std::string& name) const { mkdir((*this / name).c_str(), 0755); }

private:
    std::string path_;
};

#endif
