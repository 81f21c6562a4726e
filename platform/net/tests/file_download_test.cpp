/*
 * Tests the file download against a local test server: an MD5 check with known digests, then
 * fetches into a fresh temporary folder per test, checking the written bytes, the digest, mode
 * 0600 and that nothing but the target is left. Failures must leave no file, or the earlier one
 * untouched; a missing folder must fail before any request; and a 64 MB body must raise peak
 * memory far less than its size.
 */
#include "platform/net/file_download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/net/md5.h"
#include "platform/testing/http_test_server.h"

namespace platform::net {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kep_httpd::TestHttpServer;

// Generous bounds, and a size limit well above the 64 MB body of the memory test.
FetchOptions quick_options() {
  FetchOptions options;
  options.connect_timeout = 10s;
  options.total_timeout = 60s;
  options.max_body_bytes = 256u << 20;
  return options;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The files of a folder, hidden ones (a temporary file left behind) included.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  // Any temporary file left beside the target shows up here as an extra name; sorting makes the
  // list comparable.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The process's peak resident size in kB, from /proc/self/status.
long peak_resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // Skips the six characters of "VmHWM:"; atol reads past the spaces and stops before the unit.
    // -1 means the field was not found.
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

class FileDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kep-download-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder, so each test gets its own.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST(Md5Test, KnownDigestsWholeAndInPieces) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
  };
  for (const auto& [text, digest] : cases) {
    Md5 whole;
    whole.add(text);
    EXPECT_EQ(whole.hex(), digest) << text;
    Md5 pieces;
    // Feeding one byte at a time must give the same digest as the whole text.
    for (char c : text) pieces.add(std::string_view(&c, 1));
    EXPECT_EQ(pieces.hex(), digest) << text;
  }
}

TEST_F(FileDownloadTest, TheBodyIsWrittenPrivatelyWithItsDigest) {
  TestHttpServer server("/sized length @body\n/chunked chunked @body\n");
  std::string body;
  // Every byte value occurs, not only text, so a transfer that changed any byte would be seen.
  for (int i = 0; i < 500000; ++i) body += static_cast<char>((i * 13) % 256);
  std::ofstream(server.folder() / "body", std::ios::binary) << body;
  Md5 expected;
  expected.add(body);
  const std::optional<std::string> digest = expected.hex();
  // The same target is fetched twice, so the second pass also replaces a file that already exists.
  for (const char* path : {"/sized", "/chunked"}) {
    const fs::path file = folder_ / "package.zip";
    FileDownload download = fetch_to_file(server.url(path), quick_options(), file);
    ASSERT_TRUE(download.result.ok()) << path << ": " << download.result.message;
    EXPECT_EQ(download.md5, digest) << path;
    EXPECT_EQ(download.result.body_bytes, body.size()) << path;
    EXPECT_TRUE(download.result.body.empty()) << path;
    EXPECT_EQ(read_all(file), body) << path;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    // No temporary file is left beside the target.
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{"package.zip"}) << path;
  }
}

TEST_F(FileDownloadTest, AFailedTransferLeavesNoFileAndKeepsTheOldOne) {
  TestHttpServer server(
      "/missing status 404 not here\n"
      "/cut cut 10 0123456789abcdefghij\n"
      "/large chunked @large\n"
      "/stalls slow 60000 @small\n");
  std::ofstream(server.folder() / "large", std::ios::binary) << std::string(200000, 'l');
  std::ofstream(server.folder() / "small", std::ios::binary) << std::string(50000, 's');
  FetchOptions options = quick_options();
  // A limit between the small and the large body, and an idle bound of one second for the stalling
  // route.
  options.max_body_bytes = 100000;
  options.idle_timeout = 1s;
  const std::pair<const char*, FetchError> cases[] = {{"/missing", FetchError::HttpStatus},
                                                      {"/cut", FetchError::TransferFailed},
                                                      {"/large", FetchError::TooLarge},
                                                      {"/stalls", FetchError::TimedOut}};
  // Each failure runs once with no earlier file, where the folder must stay empty, and once with
  // one, which must keep its content.
  for (bool old_file : {false, true}) {
    const fs::path file = folder_ / "package.zip";
    if (old_file) std::ofstream(file) << "the earlier package";
    for (const auto& [path, error] : cases) {
      FileDownload download = fetch_to_file(server.url(path), options, file);
      EXPECT_EQ(download.result.error, error) << path << ": " << download.result.message;
      EXPECT_FALSE(download.md5) << path;
      if (old_file) {
        EXPECT_EQ(read_all(file), "the earlier package") << path;
        EXPECT_EQ(names_in(folder_), std::vector<std::string>{"package.zip"}) << path;
      } else {
        EXPECT_TRUE(names_in(folder_).empty()) << path;
      }
    }
  }
}

TEST_F(FileDownloadTest, AFolderThatCannotBeWrittenFailsBeforeTheTransfer) {
  TestHttpServer server("/body length text\n");
  // The parent folder does not exist, so the replacement cannot begin.
  FileDownload download = fetch_to_file(server.url("/body"), quick_options(), folder_ / "missing" / "package.zip");
  EXPECT_EQ(download.result.error, FetchError::SinkFailed) << download.result.message;
  // No request reached the server: the failure came before the transfer.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(FileDownloadTest, ALargeBodyIsNeverHeldInMemory) {
  // 64 MB: held in memory, the peak resident size would grow by all of it.
  constexpr std::size_t kBodyBytes = 64u << 20;
  TestHttpServer server("/big length @big\n");
  {
    std::ofstream big(server.folder() / "big", std::ios::binary);
    const std::string block(1 << 20, 'z');
    for (std::size_t written = 0; written < kBodyBytes; written += block.size()) big << block;
  }
  // Writing 5 here sets the peak resident size back to the present one.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = peak_resident_kb();
  ASSERT_GT(before, 0);
  FileDownload download = fetch_to_file(server.url("/big"), quick_options(), folder_ / "big.zip");
  ASSERT_TRUE(download.result.ok()) << download.result.message;
  EXPECT_EQ(fs::file_size(folder_ / "big.zip"), kBodyBytes);
  // The peak may grow by less than 24 MB for a 64 MB body, leaving room for buffers but not for
  // the body.
  EXPECT_LT(peak_resident_kb() - before, 24 * 1024);
}

}  // namespace
}  // namespace platform::net
