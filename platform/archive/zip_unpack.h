// Zip archives unpacked in-process and checked whole before anything is written: no absolute
// paths, no "..", no links, devices or other special files, no control characters in names,
// bounded entry counts and sizes. The destination folder is built aside in a private folder
// beside it and takes the place of an existing one only once complete, so a failure leaves
// nothing new and keeps what was there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zip.h>

namespace platform::archive {

// What one archive may hold; an archive over any bound is refused whole.
struct Limits {
  std::uint64_t max_entries = 4096;
  std::uint64_t max_entry_bytes = 32ull << 20;   // uncompressed, declared and actually read
  std::uint64_t max_total_bytes = 256ull << 20;  // uncompressed, over all entries
};

enum Status : int {
  kUnpacked = 0,
  kUnreadable = -1,          // not a zip archive, damaged, or an entry fails to read
  kRefused = -2,             // an entry is unsafe or a bound is passed
  kDestinationFailed = -3,   // the destination cannot be created or swapped in
  kArrangementRefused = -4,  // the caller's arrangement refused the archive's contents
};

struct Failure {
  int status = kUnpacked;
  std::string message;
};

// One checked entry: its path inside the destination, as components.
struct Entry {
  zip_uint64_t index = 0;
  std::string name;  // as the archive spells it, for messages
  std::vector<std::string> components;
  bool is_folder = false;
  std::uint64_t declared_size = 0;
};

// Rearranges the checked entries before they are written (a caller may drop a top-level folder,
// say); false with `failure` set to refuse the archive.
using Arrange = std::function<bool(std::vector<Entry>& entries, Failure& failure)>;

// Unpacks `archive` into the folder `destination`, arranged by `arrange` when given.
Failure unpack(const std::string& archive, std::filesystem::path destination, const Limits& limits = {},
               const Arrange& arrange = {});

// The first C0, DEL or C1 control character of a UTF-8 name, as its code; nullopt when none.
std::optional<unsigned> control_character(std::string_view utf8);

}  // namespace platform::archive
