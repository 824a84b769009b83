/*
 * Gives each test its own directory under the system's temporary path: SetUp makes it empty before
 * the test body and TearDown deletes it. A derived fixture that overrides SetUp has to call this
 * one first, because the helpers build on dir.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace karven::test {

// A fresh folder for the files of one test, named after the suite and the
// test, removed with everything in it afterwards.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          (std::string("karven-") + info->test_suite_name() + "-" + std::to_string(getpid()) + "-" +
           info->name());
    // Clears what an earlier process with the same id may have left, since create_directories
    // accepts a folder that already holds files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::error_code error;
    // Restores permissions a test may have taken from the folder, as its entries could not be
    // deleted without them.
    std::filesystem::permissions(dir, std::filesystem::perms::all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(dir, error);
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The names in the folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so sorting lets a test compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::filesystem::path dir;
};

}  // namespace karven::test
