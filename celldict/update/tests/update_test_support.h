// Shared by the update tests: scratch folders, installed dictionary folders, cell-dictionary
// files and the update log's lines.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CoreSource/tests/engine_test_support.h"
#include "celldict/scel_writer.h"
#include "celldict/update/update_log.h"
#include "platform/testing/eventually.h"

namespace update_test {

namespace fs = std::filesystem;
using engine_test::read_file;
using engine_test::ScratchHome;
using engine_test::TempDir;
using engine_test::write_file;

// The update log's lines while alive.
class LogLines {
 public:
  LogLines() {
    // Installs its own sink and keeps the one it replaced; the destructor restores that one, so
    // while a nested LogLines lives, lines go only to it, as with the per-download logs in the
    // fetch tests.
    previous_ = celldict::update::set_log_sink([this](std::string_view line) {
      // Appends and reads take the same mutex, so a line written from another thread is neither
      // lost nor torn.
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogLines() { celldict::update::set_log_sink(std::move(previous_)); }
  // Not copyable: the sink captures this, so a copy would leave the sink writing into the
  // original.
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, which all() then walks without holding it.
    return lines_;
  }
  // How many lines contain `text`.
  int count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    // Counts lines that contain the text anywhere, not whole-line matches.
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }
  bool has(std::string_view text) const { return count(text) > 0; }
  std::string all() const {
    std::string text;
    for (const std::string& line : lines()) text += line + "\n";
    return text;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  celldict::update::LogSink previous_;
};

// An installed dictionary folder as the builder leaves it, reduced to what the update reads.
inline fs::path install(const fs::path& dictionaries, const std::string& name, const std::string& uid,
                        const std::string& version = "1262304000") {
  // Writes only uid.info, version.info and a one-word dict.info, which the staged-import tests
  // snapshot and expect unchanged.
  const fs::path folder = dictionaries / name;
  write_file(folder / "uid.info", uid);
  write_file(folder / "version.info", version);
  write_file(folder / "dict.info", "TOTAL_COUNT\t1\nUSER\told\n");
  return folder;
}

// A two-word cell dictionary.
inline scel::WriterContents cell_dict(const std::string& uid, std::int32_t version,
                                      std::vector<std::string> samples = {"中国", "你好"}) {
  scel::WriterContents contents;
  contents.uid = uid;
  contents.name = "Test words";
  contents.remark = "for the update tests";
  contents.samples = std::move(samples);
  contents.version = version;
  // Two words, which the staged dict.info reports as TOTAL_COUNT 2.
  contents.words = {{{"zhong", "guo"}, "中国", 80}, {{"ni", "hao"}, "你好", 20}};
  return contents;
}

inline std::string cell_dict_bytes(const scel::WriterContents& contents) {
  std::string error;
  auto bytes = scel::encode_file(contents, &error);
  // An encoding failure fails the calling test with the encoder's message, and the test goes on
  // with no bytes instead of throwing.
  EXPECT_TRUE(bytes.has_value()) << error;
  return bytes.value_or("");
}

inline void write_cell_dict(const fs::path& path, const scel::WriterContents& contents) {
  write_file(path, cell_dict_bytes(contents));
}

// A descriptor holding an flock, as another builder would.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& path, int flags = O_RDWR | O_CREAT) {
    // O_CLOEXEC keeps the descriptor out of child processes; the default flags create a lock file,
    // while O_RDONLY | O_DIRECTORY lets a folder be locked.
    fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    EXPECT_GE(fd_, 0) << path;
    // LOCK_NB makes a lock that is already held fail at once, instead of blocking the test.
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  // Closing the descriptor releases its flock.
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_ = -1;
};

using platform::testing_support::eventually;

// The names in a folder, hidden ones included, sorted.
inline std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  // Names only, not whole paths, so comparisons do not depend on where the scratch folder is;
  // directory_iterator gives no order, hence the sort.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace update_test
