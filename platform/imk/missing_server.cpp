/*
 * Builds the message shown when no server answers a connection name. It names the runtime folder
 * that was searched, then either the command that starts the server from its bundle or the bundle
 * that was not found under the root prefix.
 */
#include "platform/imk/missing_server.h"

#include <cstdlib>
#include <system_error>

#include "platform/bundle.h"
#include "platform/files.h"
#include "platform/runtime_dir.h"

namespace platform::imk {

std::optional<std::filesystem::path> server_program(std::string_view server_bundle_identifier) {
  std::optional<Bundle> bundle = Bundle::find(server_bundle_identifier);
  // The bundle is tested before its info is read, so a non-null executable implies a bundle, which
  // the return then dereferences.
  const plist::Value* executable = bundle ? bundle->info().find("CFBundleExecutable") : nullptr;
  if (executable == nullptr || !executable->as_string()) return std::nullopt;
  return bundle->executable_folder() / *executable->as_string();
}

std::optional<std::filesystem::path> server_log_path() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // XDG_STATE_HOME counts only when it is absolute; HOME is the fallback under the same rule.
  if (state != nullptr && state[0] == '/') return std::filesystem::path(state) / "kep/IMKKEP.log";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return std::filesystem::path(home) / ".local/state/kep/IMKKEP.log";
}

std::string missing_server_text(std::string_view connection_name,
                                std::string_view server_bundle_identifier) {
  std::string text = "no input method serves \"" + std::string(connection_name) + "\"";
  // A server started with another runtime folder serves a socket this client never sees.
  std::error_code error;
  // The folder is left out when it cannot be resolved, and the error is not reported.
  if (std::optional<std::filesystem::path> folder = runtime::directory(error)) {
    text += " in " + folder->string();
  }
  if (std::optional<std::filesystem::path> program = server_program(server_bundle_identifier)) {
    // The program finds its data under the root prefix only when told which.
    text += "; start the server first: KEP_ROOT=\"" + files::root().string() + "\" \"" +
            program->string() + "\" &";
  } else {
    text += "; no bundle " + std::string(server_bundle_identifier) + " under the root prefix " +
            files::root().string() + " (set KEP_ROOT to a built tree's root/)";
  }
  return text;
}

}  // namespace platform::imk
