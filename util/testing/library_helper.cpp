// Every test process loads KVUTIL as the frame does, so its entry runs and its resources
// are found through its instance.
#include <w16/windows.h>

#include <gtest/gtest.h>

namespace {

class LoadedLibrary : public testing::Environment {
 public:
  void SetUp() override { instance_ = LoadLibrary("KVUTIL"); }
  void TearDown() override {
    if (instance_ >= 32) FreeLibrary(instance_);
  }

 private:
  HINSTANCE instance_ = 0;
};

const testing::Environment* const kLoaded = testing::AddGlobalTestEnvironment(new LoadedLibrary);

}  // namespace
