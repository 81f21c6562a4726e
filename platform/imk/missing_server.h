// What an application tells a person when no input method serves its connection: which server
// program would, and where its socket was looked for, so that the next step is plain.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::imk {

// The program of the bundle `server_bundle_identifier` under the root prefix; nullopt when no
// such bundle names its executable.
std::optional<std::filesystem::path> server_program(std::string_view server_bundle_identifier);

// Where the server's log goes, whoever starts it: ${XDG_STATE_HOME:-$HOME/.local/state}/kep/
// IMKKEP.log (an unset or relative XDG_STATE_HOME counts as unset); nullopt without an
// absolute HOME.
std::optional<std::filesystem::path> server_log_path();

// 'no input method serves "NAME" in RUNTIME; start the server first: KEP_ROOT="ROOT" "PROGRAM" &'
// (or that no bundle of the server was found under the root prefix).
std::string missing_server_text(std::string_view connection_name,
                                std::string_view server_bundle_identifier);

}  // namespace platform::imk
