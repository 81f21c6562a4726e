/*
 * Opens the client's socket to a server by its connection name and, when asked, launches the
 * server program and polls until it accepts. connect_socket checks the name, builds the socket
 * path under the runtime directory and connects. start_and_connect finds the bundle's program,
 * launches it, then retries connect_socket at a fixed interval until a deadline.
 */
#include "platform/imk/client_socket.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/files.h"
#include "platform/imk/missing_server.h"
#include "platform/imk/wire.h"
#include "platform/ports_connect.h"
#include "platform/process.h"
#include "platform/runtime_dir.h"

namespace platform::imk {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kStartRetryInterval(50);

}  // namespace

UniqueFd connect_socket(std::string_view connection_name, std::error_code& error) {
  // A name that could not form a socket file name is refused before any path is built or any
  // connect is tried.
  if (!runtime::is_valid_name(connection_name)) {
    error = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  auto path = runtime::socket_path(wire::socket_file_name(connection_name), error);
  if (!path) return {};
  return ports::connect_to(*path, error);
}

UniqueFd start_and_connect(std::string_view connection_name,
                           const Connection::Options& options, std::error_code& error) {
  std::optional<std::filesystem::path> program = server_program(options.server_bundle_identifier);
  if (!program) {
    error = std::make_error_code(std::errc::connection_refused);
    return {};
  }
  // A program inside a staged root cannot tell that root from its own path: it runs under the
  // root this client found its bundle in.
  if (const char* root = std::getenv("KEP_ROOT"); root == nullptr || *root == '\0') {
    ::setenv("KEP_ROOT", files::root().c_str(), 1);
  }
  if (!process::launch(*program, {}, error)) return {};
  // With no wait allowed, the launched program keeps running, and a later connect reaches it once
  // it listens.
  if (options.start_timeout.count() <= 0) {
    error = std::make_error_code(std::errc::operation_in_progress);
    return {};
  }
  const auto deadline = Clock::now() + options.start_timeout;
  // Each try sleeps first, so the first connect comes 50 ms after launch; the default 5000 ms
  // time-out allows about a hundred tries.
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(kStartRetryInterval);
    // Cleared so the refusal test below reads only this try's outcome.
    error.clear();
    UniqueFd fd = connect_socket(connection_name, error);
    // Only a refusal means the server does not listen yet; a connected socket or any other error
    // ends the loop at once.
    if (fd || error != std::errc::connection_refused) return fd;
  }
  error = std::make_error_code(std::errc::timed_out);
  return {};
}

}  // namespace platform::imk
