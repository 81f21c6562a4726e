/*
 * Checks each "|"-separated entry in turn against the bundle identifier, the application path as a
 * folder, and a bare program name, and stops at the first match. The counter flag flips only
 * `silent`, so `listed_path` and `by_bundle_identifier` still name the entry that matched.
 */
#include "IMKKEP/controller/KEPSilentList.h"

#include "platform/bundle.h"

namespace imkkep {
namespace {

// Whether `path` is `prefix` or lies inside the folder `prefix`.
bool covers(std::string_view prefix, std::string_view path) {
  while (prefix.size() > 1 && prefix.back() == '/') prefix.remove_suffix(1);
  if (path.substr(0, prefix.size()) != prefix) return false;
  // A lone "/" prefix covers every absolute path; any other prefix must end at a component
  // boundary, so "/opt/A" fails against "/opt/AB".
  return path.size() == prefix.size() || prefix == "/" || path[prefix.size()] == '/';
}

// A desktop bus names an application by its program name only ("gedit"): a
// listed path matches it by its last component ("/usr/bin/gedit").
bool names_program(std::string_view listed_path, std::string_view program) {
  if (program.empty() || program.find('/') != std::string_view::npos) return false;
  while (listed_path.size() > 1 && listed_path.back() == '/') listed_path.remove_suffix(1);
  // With no slash, the whole entry is compared, so the entry "gedit" matches the program "gedit".
  const std::size_t slash = listed_path.rfind('/');
  return listed_path.substr(slash == std::string_view::npos ? 0 : slash + 1) == program;
}

bool bundle_is(std::string_view listed_path, std::string_view bundle_identifier) {
  if (bundle_identifier.empty()) return false;
  std::optional<platform::Bundle> bundle = platform::Bundle::at(std::string(listed_path));
  return bundle && bundle->identifier() == bundle_identifier;
}

}  // namespace

SilentVerdict KEPCheckSilentList(std::string_view silent_lists, std::string_view application_path,
                                 std::string_view bundle_identifier, bool counter_list) {
  SilentVerdict verdict;
  std::size_t start = 0;
  // The "<=" lets the loop read the text after the last "|", or the whole list when it has none.
  // An empty list gives one empty entry, which is skipped.
  while (start <= silent_lists.size()) {
    std::size_t end = silent_lists.find('|', start);
    if (end == std::string_view::npos) end = silent_lists.size();
    const std::string_view entry = silent_lists.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    const bool by_identifier = bundle_is(entry, bundle_identifier);
    if (by_identifier || covers(entry, application_path) ||
        names_program(entry, application_path)) {
      verdict.silent = true;
      verdict.listed_path = std::string(entry);
      verdict.by_bundle_identifier = by_identifier;
      break;
    }
  }
  // With a counter list, an unlisted application becomes silent and a listed one is served.
  if (counter_list) verdict.silent = !verdict.silent;
  return verdict;
}

}  // namespace imkkep
