/*
 * Helpers the fuzz targets share: packing several files into one input and splitting them apart
 * again; expanding a short repeat input into deeply nested text under a byte limit; and scratch
 * files and folders that go away with their objects. repeat_input builds inputs in the form
 * expand_repeats reads. use_scratch_environment redirects HOME and KEP_ROOT, so it has to run
 * before a target reads them.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "CoreSource/base/imelog.h"
#include "platform/files.h"
#include "platform/unique_fd.h"

namespace fuzz {

// Splits at most count - 1 times, so the last part keeps any separators left in it, and a
// shortfall is padded with empty views. With count 3, an input holding a single separator gives
// {a, b, empty}.
std::vector<std::string_view> split_parts(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    std::size_t at = input.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  parts.push_back(input);
  parts.resize(count);
  return parts;
}

std::string join_parts(const std::vector<std::string>& parts) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += kPartSeparator;
    joined += parts[i];
  }
  return joined;
}

std::string repeat_input(std::size_t count, const std::string& prefix, const std::string& opening,
                         const std::string& closing, const std::string& suffix) {
  return std::string(kRepeatMark) +
         join_parts({std::to_string(count), prefix, opening, closing, suffix});
}

std::optional<std::string> expand_repeats(std::string_view input, std::size_t limit) {
  if (!input.starts_with(kRepeatMark)) return std::nullopt;
  input.remove_prefix(kRepeatMark.size());
  const std::vector<std::string_view> parts = split_parts(input, 5);
  std::size_t count = 0;
  const std::string_view digits = parts[0];
  // When the count is malformed or overflows, from_chars leaves count at 0, and the expansion is
  // then just the prefix and the suffix.
  std::from_chars(digits.data(), digits.data() + digits.size(), count);
  const std::string_view prefix = parts[1], opening = parts[2], closing = parts[3],
                         suffix = parts[4];
  const std::size_t fixed = prefix.size() + suffix.size();
  // If the prefix and suffix alone exceed the limit, no count can fit, so the input gives nullopt.
  if (fixed > limit) return std::nullopt;
  const std::size_t unit = opening.size() + closing.size();
  // The count is lowered so the whole fits. With limit 100, prefix and suffix of 20 bytes
  // together, and opening and closing of 15, count becomes at most (100 - 20) / 15 = 5, which
  // makes 95 bytes. When opening and closing are both empty, the repeats cost nothing and the
  // count is kept.
  if (unit > 0) count = std::min(count, (limit - fixed) / unit);
  std::string expanded;
  expanded.reserve(fixed + unit * count);
  expanded += prefix;
  for (std::size_t i = 0; i < count; ++i) expanded += opening;
  for (std::size_t i = 0; i < count; ++i) expanded += closing;
  expanded += suffix;
  return expanded;
}

bool write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream's state reflects both a failed open and a failed write, so either one gives false.
  return static_cast<bool>(out);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file reads as an empty string, not as an error.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

std::filesystem::path scratch_base() {
  std::error_code error;
  // The error is dropped, and an empty path comes back on failure. The patterns below then become
  // the relative name kep-fuzz-XXXXXX in the working directory.
  return std::filesystem::temp_directory_path(error);
}

}  // namespace

TempFile::TempFile(std::string_view bytes) {
  std::string pattern = (scratch_base() / "kep-fuzz-XXXXXX").string();
  const platform::UniqueFd fd(::mkstemp(pattern.data()));
  // The run is aborted if the file cannot be created; the same happens below if it cannot be
  // filled.
  if (!fd) std::abort();
  // mkstemp rewrote the pattern's X characters in place, so the pattern now holds the real path.
  path_ = pattern;
  if (!platform::files::write_all(fd.get(), bytes)) std::abort();
}

TempFile::~TempFile() { ::unlink(path_.c_str()); }

TempDir::TempDir() {
  std::string pattern = (scratch_base() / "kep-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

namespace {
void drop_log_line(const char*) {}
}  // namespace

void use_scratch_environment() {
  // As a function-local static, it is created on the first call and shared by every later call,
  // and its destructor removes the folder at normal exit.
  static TempDir scratch;  // lives for the whole run
  std::filesystem::create_directories(scratch.path() / "home/Library/KEP");
  std::filesystem::create_directories(scratch.path() / "root");
  ::setenv("HOME", (scratch.path() / "home").c_str(), 1);
  ::setenv("KEP_ROOT", (scratch.path() / "root").c_str(), 1);
  // Every engine log line now goes to a function that discards it.
  ime_log_func = &drop_log_line;
}

}  // namespace fuzz
