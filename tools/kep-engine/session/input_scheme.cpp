/*
 * Turns a scheme choice into engine global state. "full" sets mode 0. double:NAME loads NAME.spc
 * from the engine resources and sets mode 1. code:NAME opens NAME.pct, copies that table's
 * matching settings into the engine, and sets mode 2. close_input_scheme closes any table and
 * resets both modes to 0. Names are checked as plain file names before being joined into paths.
 */
#include "input_scheme.h"

#include <string_view>

#include "CoreSource/base/datafolder.h"
#include "CoreSource/dict/cmphplug.h"
#include "CoreSource/record/engine_globals.h"
#include "CoreSource/split/imesp.h"
#include "scheme_line.h"

namespace kep_session {
namespace {

// A scheme or table name names a file in a folder: no separators, no way out of the folder.
bool is_plain_name(std::string_view name) {
  // Example: "../x" fails on its leading '.', and "a/b" fails on '/'. A name of 65 characters is
  // too long.
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool select_double_pinyin(const std::string& name, std::string* error) {
  char path[512];
  const std::string file = name + ".spc";
  if (ime_get_resource_filename(file.c_str(), path) != 0 || ime_load_sp_config(path) != 0) {
    *error = "no double-pinyin scheme " + file + " among the engine's resources";
    return false;
  }
  ime_settings.mode = 1;
  return true;
}

bool select_code_table(const std::string& name, std::string folder, std::string* error) {
  const bool folder_given = !folder.empty();
  // Without --table-dir the table is looked for in PlugCodeTable under the data folder. This fails
  // if that folder cannot be named.
  if (folder.empty()) {
    if (QAGetAppSupportPath() == nullptr) {
      *error = ime_data_folder_error();
      return false;
    }
    folder = std::string(QAGetAppSupportPath()) + "/PlugCodeTable";
  }
  const std::string pct = folder + "/" + name + ".pct";
  const std::optional<codetable::SchemeLine> scheme = codetable::ReadSchemeFile(pct);
  if (!scheme) {
    *error = pct + " is no code-table scheme; make the table with \"kep-codetable build SOURCE " +
             name + (folder_given ? " --out " + folder : std::string()) + "\"";
    return false;
  }
  if (ime_plug_open(pct.c_str(), scheme->wildcard, scheme->max_key_length) != 0) {
    *error = "the code table " + pct + " cannot be opened; see the engine log";
    return false;
  }
  // The table's match method, auto-confirm and show-left settings come from its scheme line.
  // plug_mode starts at 0 for the new table.
  ime_plug_query_type = scheme->match_method;
  ime_plug_auto_fill = scheme->auto_confirm;
  ime_plug_show_left = scheme->show_left;
  ime_match.plug_mode = 0;
  ime_settings.mode = 2;
  return true;
}

}  // namespace

bool select_input_scheme(const std::string& choice, const std::string& table_dir,
                         std::string* error) {
  std::string ignored;
  // The error text is optional for callers.
  if (error == nullptr) error = &ignored;
  if (choice == "full") {
    ime_settings.mode = 0;
    return true;
  }
  // Example: "double:xiaohe" gives kind "double" and name "xiaohe". "double" alone has no colon,
  // so substr(0, npos) keeps the whole string as the kind and the name is empty. is_plain_name
  // then rejects it.
  const std::size_t colon = choice.find(':');
  const std::string kind = choice.substr(0, colon);
  const std::string name = colon == std::string::npos ? std::string() : choice.substr(colon + 1);
  if ((kind != "double" && kind != "code") || !is_plain_name(name)) {
    *error = "unknown scheme \"" + choice + "\" (full, double:NAME or code:NAME)";
    return false;
  }
  return kind == "double" ? select_double_pinyin(name, error)
                          : select_code_table(name, table_dir, error);
}

void close_input_scheme() {
  ime_plug_close();
  ime_match.plug_mode = 0;
  ime_settings.mode = 0;
}

}  // namespace kep_session
