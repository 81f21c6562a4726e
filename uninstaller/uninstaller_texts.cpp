/*
 * Resolves interface texts by key. The built-in English table gives each key's fallback, and when
 * a bundle is set, the localized lookup is asked with that fallback. format then puts a detail in
 * place of each "%@" by plain string search, never through printf.
 */
#include "uninstaller/uninstaller_texts.h"

#include <utility>

#include "platform/ui/localized_strings.h"

namespace kepuninstaller {

namespace {

constexpr std::pair<std::string_view, std::string_view> kEnglish[] = {
    {kNotInstalled, "The input method is not installed."},
    {kQuitTitle, "Quit"},
    {kAuthorize, "Checking your rights to uninstall..."},
    {kSwitchSource, "Switching to an ASCII keyboard..."},
    {kKillProcess, "Stopping the input method's programs..."},
    {kRemoveObject, "Removing the input method..."},
    {kRemoveUser, "Removing your dictionaries and settings..."},
    {kRemoveDone, "The input method has been uninstalled."},
    {kRemoveFailed, "The input method could not be removed: %@"},
    {kUnknownError, "Unknown error."},
    {kNeedsAdmin, "Uninstalling for all users needs administrator rights; run this program as root. Nothing was changed."},
    {kNeedsWriteAccess, "You may not remove %@; ask an administrator to uninstall. Nothing was changed."},
    {kDataKeptRunning, "The input method has been uninstalled. Your dictionaries and settings were kept, since %@ is still running."},
    {kDataKeptNoHome, "The input method has been uninstalled. Your dictionaries and settings were kept, since your home folder is unknown."},
    {kDataKeptLink, "The input method has been uninstalled. Some of your dictionaries and settings were kept, since %@ is a link, which the uninstaller does not follow."},
    {kWindowTitle, "Uninstall the input method"},
    {kUninstallTitle, "Uninstall"},
    {kCancelTitle, "Cancel"},
    {kKeepTitle, "Keep my dictionaries and settings"},
};

}  // namespace

// A linear scan of the nineteen entries; an unknown key gives an empty view, which then also
// serves as its fallback.
std::string_view english_text(std::string_view key) {
  for (const auto& [known, text] : kEnglish) {
    if (known == key) return text;
  }
  return {};
}

std::string Texts::operator()(std::string_view key) const {
  const std::string_view fallback = english_text(key);
  if (bundle_ == nullptr) return std::string(fallback);
  return platform::ui::localized_string(*bundle_, key, fallback);
}

std::string Texts::format(std::string_view key, std::string_view detail) const {
  const std::string pattern = (*this)(key);
  std::string text;
  std::size_t from = 0;
  // Copies the text before each marker, then the detail, and resumes two characters past the
  // marker. For "failed: %@" with "disk full", it appends "failed: " and then "disk full".
  for (std::size_t at; (at = pattern.find("%@", from)) != std::string::npos; from = at + 2) {
    text.append(pattern, from, at - from);
    text += detail;
  }
  // The text after the last marker, or the whole pattern when it has none.
  text.append(pattern, from);
  return text;
}

}  // namespace kepuninstaller
