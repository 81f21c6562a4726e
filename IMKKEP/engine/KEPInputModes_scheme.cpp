// The engine-wide input scheme: full pinyin, a double-pinyin scheme or a user code table.
#include <charconv>
#include <algorithm>
#include <optional>
#include <system_error>
#include <string>
#include <vector>

#include "CoreSource/base/config.h"
#include "CoreSource/base/datafolder.h"
#include "CoreSource/dict/cmphplug.h"
#include "CoreSource/record/engine_globals.h"
#include "CoreSource/split/imesp.h"
#include "IMKKEP/base/KEPInputMenu.h"
#include "IMKKEP/engine/KEPInputModes.h"
#include "IMKKEP/companions/KEPMessageReceive.h"
#include "IMKKEP/base/server_log.h"
#include "platform/files.h"

namespace imkkep {
namespace {

// The values `ime_settings.mode` takes; any other value is turned into full pinyin by
// KEPApplyPinyinMode.
constexpr int kFullPinyin = 0;
constexpr int kDoublePinyin = 1;
constexpr int kCodeTable = 2;
// The first line of a code table is cut to this many bytes before it is parsed.
constexpr std::size_t kSchemeLineBytes = 511;
constexpr std::size_t kSchemeFields = 5;
// Upper bound of the table's maximum code length; ParsePlugSchemeLine also rejects values under 1.
constexpr int kLongestCode = 63;
constexpr std::size_t kResourcePathBytes = 512;

// Leading decimal digits as atoi reads them; 0 for an empty field.
int decimal(std::string_view field) {
  int value = 0;
  // from_chars stops at the first non-digit and leaves `value` at 0 when no digit starts the
  // field, so "12abc" gives 12 and "" gives 0.
  std::from_chars(field.data(), field.data() + field.size(), value);
  return value;
}

// Every separator ends a field, so "a|b||" splits into "a", "b", "" and "": four fields. An empty
// line gives one empty field, which keeps the `.front()` at 415 valid.
std::vector<std::string_view> split_keeping_empty(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t end = line.find(separator);
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

// A table the user placed: read only when it is a regular file of a table's size.
std::string first_line(const std::string& path) {
  std::error_code error;
  const std::optional<std::string> text = platform::files::read_file(path, error);
  if (!text) {
    KEPLogAlways("The code table '%s' cannot be read: %s", path.c_str(), error.message().c_str());
    return {};
  }
  // With no newline, find gives npos and min caps the cut at 511 bytes.
  std::string line = text->substr(0, std::min(text->find('\n'), kSchemeLineBytes));
  // Drops the carriage return of a CRLF line so it does not end up in the last field.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool load_double_pinyin() {
  // A missing setting is reported and the caller falls back to full pinyin.
  const char* spc = ime_config_get_string("SPC", nullptr);
  if (spc == nullptr) {
    KEPLogAlways("Get the double pinyin scheme failed!");
    return false;
  }
  const std::string name = spc;
  KEPLog("The SPC is:[%s]", name.c_str());
  if (!IsPlainSchemeName(name)) {
    KEPLogAlways("The double pinyin scheme '%s' is not a plain file name; refused.", name.c_str());
    return false;
  }
  char path[kResourcePathBytes] = {};
  // A non-zero result means no resource file of that name; the path buffer is only used after
  // success.
  if (ime_get_resource_filename(name.c_str(), path) != 0) {
    KEPLogAlways("The double pinyin scheme '%s' is not found.", name.c_str());
    return false;
  }
  KEPLog("Loading double pinyin from '%s'", path);
  if (ime_load_sp_config(path) != 0) {
    KEPLogAlways("Load double pinyin from '%s' failed!", path);
    return false;
  }
  return true;
}

// false when the table cannot be used; true also when no table is named, which keeps the one
// opened last.
bool open_code_table() {
  const char* scheme = ime_config_get_string("CodeTableScheme", nullptr);
  // Nothing named is not a failure: the mode stays code table with whatever table was opened last.
  if (scheme == nullptr || scheme[0] == '\0') return true;
  const std::string name = scheme;
  const char* data_folder = QAGetAppSupportPath();
  // The name is checked before the folder is looked up, so an unsafe name is refused even when the
  // folder is unknown.
  if (!IsTableSchemePath(name)) {
    KEPLogAlways("The code table '%s' is not a path inside the code-table folder; refused.", name.c_str());
    return false;
  }
  if (data_folder == nullptr) return false;  // the engine said why
  const std::string path = std::string(data_folder) + "/PlugCodeTable/" + name;
  // A table that cannot be read gives an empty line, whose single field fails the five-field check
  // below.
  const std::string line = first_line(path);
  KEPLog("max len=%s", std::string(split_keeping_empty(line, '|').front()).c_str());
  const std::optional<PlugSchemeLine> options = ParsePlugSchemeLine(line);
  if (!options) {
    KEPLogAlways("The code table '%s' is missing or its first line holds no valid options.", path.c_str());
    return false;
  }
  // These globals are written before ime_plug_open, so they hold the new table's options even when
  // opening it fails.
  ime_plug_auto_fill = options->auto_fill;
  ime_plug_show_left = options->show_left;
  ime_plug_query_type = options->query_type;
  // Success here is the engine's 0; any other result sends the caller back to full pinyin.
  return ime_plug_open(path.c_str(), options->any_char, options->max_len) == 0;
}

}  // namespace

bool IsPlainSchemeName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

bool IsTableSchemePath(std::string_view name) {
  // The preferences program lists the tables of the folder's sub-folders too.
  if (name.empty() || name.front() == '/') return false;
  // Walks the name one "/"-separated part at a time: "a/b.pct" passes, while "a//b", "a/" and
  // "a/../b" each fail on an empty or dot part.
  std::size_t at = 0;
  for (;;) {
    const std::size_t slash = name.find('/', at);
    const std::string_view part = name.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    at = slash + 1;
  }
}

// Example: "4|*|1|0|2" gives max_len 4, wildcard '*', auto_fill 1, show_left 0 and query_type 2;
// fields past the fifth are ignored.
std::optional<PlugSchemeLine> ParsePlugSchemeLine(std::string_view line) {
  const std::vector<std::string_view> fields = split_keeping_empty(line, '|');
  if (fields.size() < kSchemeFields) return std::nullopt;
  PlugSchemeLine options;
  options.max_len = decimal(fields[0]);
  if (options.max_len < 1 || options.max_len > kLongestCode) return std::nullopt;
  // Only the first character of the wildcard field is kept.
  options.any_char = fields[1].empty() ? '\0' : fields[1].front();
  options.auto_fill = decimal(fields[2]);
  options.show_left = decimal(fields[3]);
  options.query_type = decimal(fields[4]);
  return options;
}

void KEPApplyPinyinMode() {
  // Clearing all three marks first leaves exactly one checked after the mode is settled below.
  for (int tag : {kMenuPinyin, kMenuDoublePinyin, kMenuPlug}) KEPSetMenuItemOn(tag, false);
  // Double pinyin is tried first; a fallback there sets 0, so the code-table check on the next
  // line cannot apply as well.
  if (ime_settings.mode == kDoublePinyin && !load_double_pinyin()) ime_settings.mode = kFullPinyin;
  if (ime_settings.mode == kCodeTable && !open_code_table()) ime_settings.mode = kFullPinyin;
  // Catches any other stored value, so the mark chosen below always names one of the three
  // schemes.
  if (ime_settings.mode != kDoublePinyin && ime_settings.mode != kCodeTable)
    ime_settings.mode = kFullPinyin;
  KEPSetMenuItemOn(ime_settings.mode == kDoublePinyin ? kMenuDoublePinyin
                   : ime_settings.mode == kCodeTable  ? kMenuPlug
                                                      : kMenuPinyin,
                   true);
}

int KEPSetPinyinMode(KEPInputController* controller) {
  KEPApplyPinyinMode();
  // Fallbacks too: the window must show the scheme the engine really uses.
  KEPSendActiveMessage(controller);
  // Always 0, whichever scheme was finally chosen.
  return 0;
}

}  // namespace imkkep
