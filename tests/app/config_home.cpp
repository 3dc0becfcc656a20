// Every test of the program reads and writes its settings in a directory of its own, never in the
// settings of the person running the tests: XDG_CONFIG_HOME points into a temporary directory.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dos/temp_dir.h"

namespace {

class ConfigHome : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = new TempDir;
        setenv("XDG_CONFIG_HOME", dir_->path().c_str(), 1);
    }
    void TearDown() override { delete dir_; }

private:
    TempDir* dir_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const kConfigHome = ::testing::AddGlobalTestEnvironment(new ConfigHome);

}  // namespace
