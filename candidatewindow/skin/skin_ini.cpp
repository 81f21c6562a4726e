/*
 * Reads a skin folder's skin.ini into a parsed dictionary, reporting each way this can fail as a
 * code that skin_load_code_meaning turns into text. read_skin_ini checks the folder and the file,
 * reads at most kMaxSkinIniBytes, decodes the bytes to UTF-8 with decode_skin_ini and parses them.
 * file_identity records a regular file's device, inode, size and modification time. skin_source
 * and read_skin_ini both pair that identity with the folder's canonical path.
 */
#include "candidatewindow/skin/skin_ini.h"

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/text.h"

namespace kepskin {

namespace fs = std::filesystem;
using platform::text::Encoding;

const char* skin_load_code_meaning(int code) {
  switch (code) {
    case kSkinLoaded: return "loaded";
    case kSkinNoFolder: return "the skin folder does not exist";
    case kSkinNoIni: return "the skin folder has no skin.ini";
    case kSkinUnreadable: return "skin.ini cannot be read or does not parse";
    case kSkinUndecodable: return "skin.ini is not text in a known encoding, or is empty";
    case kSkinNoMemory: return "no memory to convert skin.ini";
    case kSkinConversionFailed: return "skin.ini cannot be converted";
    default: return "unknown failure";
  }
}

std::optional<FileIdentity> file_identity(const fs::path& path) {
  struct stat status {};
  // stat follows links; a failed stat or anything that is not a regular file, such as a folder or
  // device, gives nullopt.
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  // The modification time is kept in nanoseconds: 2 s and 5 ns give 2000000005.
  return FileIdentity{static_cast<std::uintmax_t>(status.st_dev), static_cast<std::uintmax_t>(status.st_ino),
                      static_cast<std::uintmax_t>(status.st_size),
                      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::optional<SkinSource> skin_source(const fs::path& folder) {
  std::error_code error;
  // Resolving links and "." or ".." fails for a missing folder, which gives nullopt.
  fs::path canonical = fs::canonical(folder, error);
  if (error) return std::nullopt;
  const auto identity = file_identity(canonical / "skin.ini");
  if (!identity) return std::nullopt;
  return SkinSource{std::move(canonical), *identity};
}

int decode_skin_ini(std::string_view bytes, std::string& utf8) {
  std::optional<std::string> decoded;
  // A byte-order mark names the encoding and is cut off before conversion; without one, valid
  // UTF-8 is kept as it is and anything else is read as GB18030.
  const auto mark = platform::text::detect_bom(bytes);
  if (mark.encoding) {
    decoded = platform::text::to_utf8(bytes.substr(mark.length), *mark.encoding);
  } else if (platform::text::is_valid_utf8(bytes)) {
    decoded = std::string(bytes);
  } else {
    decoded = platform::text::to_utf8(bytes, Encoding::Gb18030);
  }
  // An empty result counts as undecodable, so a file holding only a byte-order mark fails too.
  if (!decoded || decoded->empty()) return kSkinUndecodable;
  if (decoded->find('\0') != std::string::npos) return kSkinConversionFailed;
  utf8 = std::move(*decoded);
  return kSkinLoaded;
}

int read_skin_ini(const fs::path& folder, SkinIni& result) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return kSkinNoFolder;
  fs::path canonical = fs::canonical(folder, error);
  if (error) return kSkinNoFolder;
  const fs::path ini = canonical / "skin.ini";
  if (!fs::exists(ini, error)) return kSkinNoIni;
  const auto identity = file_identity(ini);
  // The size is checked before reading, and the read itself is bounded again.
  if (!identity || identity->size > kMaxSkinIniBytes) return kSkinUnreadable;
  const auto bytes = platform::files::read_file(ini, error, kMaxSkinIniBytes);
  if (!bytes) return kSkinUnreadable;
  std::string text;
  if (const int code = decode_skin_ini(*bytes, text); code != kSkinLoaded) return code;
  IniDictionary dictionary = parse_ini_text(text);
  if (!dictionary) return kSkinUnreadable;
  result.dictionary = std::move(dictionary);
  // The identity kept is the one taken before the file was read.
  result.source = SkinSource{std::move(canonical), *identity};
  return kSkinLoaded;
}

}  // namespace kepskin
