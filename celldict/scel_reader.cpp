// load(): the fixed header of a cell dictionary, checked and kept.
#include "scel_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "scel_format.h"
#include "scel_text.h"

namespace {

// Assembles the value least significant byte first, so the result does not depend on the host's
// byte order: the bytes 01 02 00 00 give 0x0201, which is 513.
std::uint32_t le32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// A view into the header buffer, not a copy, so it lives only as long as `header`. The caller
// keeps offset plus length inside the bytes read, and header_text decides whether they are text.
std::string_view field(const unsigned char* header, std::size_t offset, std::size_t bytes) {
  return {reinterpret_cast<const char*>(header) + offset, bytes};
}

}  // namespace

ScelReader::ScelReader() = default;

ScelReader::~ScelReader() { close(); }

// Nulling fp_ makes a second call harmless. The destructor, load() and the export paths all call
// close().
void ScelReader::close() {
  if (fp_ != nullptr) std::fclose(fp_);
  fp_ = nullptr;
}

const char* scel_load_failure_text(std::int32_t status) {
  switch (status) {
    case SCEL_NO_FILE: return "no such file";
    case SCEL_CANNOT_OPEN: return "cannot be opened for reading";
    case SCEL_SHORT: return "cut short, or a header text is not text";
    case SCEL_BAD_MAGIC: return "not a cell dictionary";
    case SCEL_BAD_VERSION: return "a cell dictionary of an unknown format version";
    default: return "cannot be read";
  }
}

// The steps run in a fixed order. The old file and fields are dropped first, so a failed load
// never shows the previous dictionary. file_ is set only once stat finds something at the path. A
// folder or device is refused before fopen. A header that fails its checks closes the file again,
// but fields read before the failing check keep their values.
std::int32_t ScelReader::load(const std::string& path) {
  close();
  clear_fields();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return SCEL_NO_FILE;
  file_ = path;
  if (!S_ISREG(st.st_mode)) return SCEL_CANNOT_OPEN;
  fp_ = std::fopen(path.c_str(), "rb");
  if (fp_ == nullptr) return SCEL_CANNOT_OPEN;
  const std::int32_t status = read_header();
  if (status != SCEL_OK) close();
  return status;
}

void ScelReader::clear_fields() {
  size_ = magic_ = version_ = 0;
  std::memset(md5_, 0, sizeof md5_);
  uid_.clear();
  ver_ = 0;
  pyCount_ = wordCount_ = pyTotalCount_ = wordTotalCount_ = 0;
  name_.clear();
  type_.clear();
  remark_.clear();
  samples_.clear();
  file_.clear();
  fileSize_ = 0;
}

// The checks are staged. The magic is tested as soon as enough bytes reach it, and the format
// version before the rest of the header is needed. A short file of another kind is therefore
// reported as BAD_MAGIC or BAD_VERSION rather than SHORT.
std::int32_t ScelReader::read_header() {
  using namespace scel;
  unsigned char header[kHeaderBytes];
  const std::size_t got = std::fread(header, 1, sizeof header, fp_);
  if (got < kMagicOffset + 4) return SCEL_SHORT;
  size_ = le32(header + kSizeOffset);
  magic_ = le32(header + kMagicOffset);
  if (magic_ != kMagic) return SCEL_BAD_MAGIC;
  if (got < kFormatVersionOffset + 4) return SCEL_SHORT;
  version_ = le32(header + kFormatVersionOffset);
  if (version_ != kFormatVersion) return SCEL_BAD_VERSION;
  if (got < kHeaderBytes) return SCEL_SHORT;
  // The checksum is kept as four little-endian words that lie one after another.
  for (int i = 0; i < 4; ++i) md5_[i] = le32(header + kChecksumOffset + 4 * i);

  std::optional<std::string> uid = header_text(field(header, kUidOffset, kUidBytes));
  std::optional<std::string> name = header_text(field(header, kNameOffset, kNameBytes));
  std::optional<std::string> type = header_text(field(header, kTypeOffset, kTypeBytes));
  std::optional<std::string> remark = header_text(field(header, kRemarkOffset, kRemarkBytes));
  std::optional<std::string> samples = header_text(field(header, kSamplesOffset, kSamplesBytes));
  // A single header text that does not decode refuses the whole file. The texts already decoded
  // are then dropped, so the *_ members stay cleared.
  if (!uid || !name || !type || !remark || !samples) return SCEL_SHORT;
  uid_ = std::move(*uid);
  name_ = std::move(*name);
  type_ = std::move(*type);
  remark_ = std::move(*remark);
  samples_ = split_samples(*samples);

  ver_ = static_cast<std::int32_t>(le32(header + kVersionOffset));
  pyCount_ = le32(header + kPinyinGroupCountOffset);
  wordCount_ = le32(header + kWordCountOffset);
  pyTotalCount_ = le32(header + kPinyinTotalOffset);
  wordTotalCount_ = le32(header + kWordTotalOffset);

  struct stat st;
  // The size comes from the open descriptor, not the path, so it describes the file decode_body
  // will read and bound its counts against.
  if (::fstat(fileno(fp_), &st) != 0) return SCEL_SHORT;
  fileSize_ = static_cast<std::uint64_t>(st.st_size);
  return SCEL_OK;
}
