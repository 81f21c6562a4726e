#include <gtest/gtest.h>

#include <string>

#include "sentenceparser/core/engine_state.h"
#include "sentenceparser/core/library_search.h"

namespace {

using namespace sentence;

// The data path in force while a test runs, restored after it.
class LibraryPathTest : public ::testing::Test {
 protected:
  void TearDown() override { InputProperty.DataPath = saved_; }
  void use(std::string folder) {
    folder_ = std::move(folder);
    InputProperty.DataPath = folder_.data();
  }

 private:
  char* saved_ = InputProperty.DataPath;
  std::string folder_;
};

TEST_F(LibraryPathTest, JoinsTheDataPathAndTheNameWhenTheyFit) {
  char path[512];
  use("/data/");
  ASSERT_TRUE(library_path("mpp/bdj2.inx", path));
  EXPECT_STREQ(path, "/data/mpp/bdj2.inx");
  EXPECT_FALSE(library_path(nullptr, path));

  // 511 bytes and the terminating zero fill the 512; one more does not fit.
  use("/" + std::string(500, 'd') + "/");
  ASSERT_TRUE(library_path(std::string(9, 'n').c_str(), path));
  EXPECT_EQ(std::string(path).size(), 511u);
  EXPECT_FALSE(library_path(std::string(10, 'n').c_str(), path));

  use("");
  EXPECT_FALSE(library_path("", path));
  EXPECT_TRUE(library_path("a", path));
  EXPECT_STREQ(path, "a");

  InputProperty.DataPath = nullptr;
  EXPECT_FALSE(library_path("mpp/bdj2.inx", path));
}

}  // namespace
