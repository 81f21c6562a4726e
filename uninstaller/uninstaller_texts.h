// The uninstallers' interface texts: looked up by key in the program's localized strings,
// with the English text as the fallback when the table or the key is missing.
#pragma once

#include <string>
#include <string_view>

#include "platform/bundle.h"

namespace kepuninstaller {

// The texts of the window and its steps.
inline constexpr const char* kNotInstalled = "IMKKEP_NOT_INSTALLED";
inline constexpr const char* kQuitTitle = "QUIT_TITLE";
inline constexpr const char* kAuthorize = "AUTHORIZE";
inline constexpr const char* kSwitchSource = "SWITCH_SOURCE";
inline constexpr const char* kKillProcess = "KILL_PROCESS";
inline constexpr const char* kRemoveObject = "REMOVE_OBJECT";
inline constexpr const char* kRemoveUser = "REMOVE_USER";
inline constexpr const char* kRemoveDone = "REMOVE_DONE";
// Formats: "%@" stands for the detail filled in.
inline constexpr const char* kRemoveFailed = "REMOVE_IMKKEP_FAILED";
inline constexpr const char* kUnknownError = "UNKNOWN_ERROR";
inline constexpr const char* kNeedsAdmin = "NEEDS_ADMIN";
inline constexpr const char* kNeedsWriteAccess = "NEEDS_WRITE_ACCESS";
inline constexpr const char* kDataKeptRunning = "USER_DATA_KEPT_RUNNING";
inline constexpr const char* kDataKeptNoHome = "USER_DATA_KEPT_NO_HOME";
inline constexpr const char* kDataKeptLink = "USER_DATA_KEPT_LINK";
// The window's own labels.
inline constexpr const char* kWindowTitle = "WINDOW_TITLE";
inline constexpr const char* kUninstallTitle = "UNINSTALL_TITLE";
inline constexpr const char* kCancelTitle = "CANCEL_TITLE";
inline constexpr const char* kKeepTitle = "KEEP_TITLE";

class Texts {
 public:
  // `bundle` may be null: every text is then the English fallback.
  explicit Texts(const platform::Bundle* bundle) : bundle_(bundle) {}

  std::string operator()(std::string_view key) const;
  // The text of `key` with every "%@" replaced by `detail`. The table's text is never used as
  // a printf format, so a stray "%s" in it stays text.
  std::string format(std::string_view key, std::string_view detail) const;

 private:
  const platform::Bundle* bundle_;
};

// The English text of a key; empty for an unknown one.
std::string_view english_text(std::string_view key);

}  // namespace kepuninstaller
