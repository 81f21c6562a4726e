/*
 * Serves a named local port on a run loop. For each message it prints the id and the payload text,
 * answers with no data, and keeps going until an interrupt or the loop's power-off callback stops
 * the loop. The handler flushes standard output before it returns, so the printed lines are
 * already out when the sender gets its empty answer. SIGINT is turned into a byte on a
 * non-blocking pipe whose read end the loop watches. The pipe's write end is kept in a file-level
 * variable that the signal handler reads.
 */
#include "serve_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "payload_text.h"
#include "platform/ports.h"
#include "platform/ports_holder.h"
#include "platform/runloop.h"
#include "platform/unique_fd.h"

namespace kep_port {
namespace {

// Interrupt (Ctrl-C) reaches the loop through a pipe; the loop itself turns SIGTERM into its
// power-off callback.
int interrupt_pipe_write_end = -1;

// Only write() is called here, which POSIX allows inside a signal handler. Because the pipe is
// non-blocking, a full pipe drops the byte rather than blocking the handler.
void on_interrupt(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(interrupt_pipe_write_end, &byte, 1);
}

}  // namespace

int serve(const char* port_name) {
  platform::RunLoop loop;
  std::error_code error;
  auto port = platform::ports::LocalPort::create(
      port_name,
      [](std::int32_t id, std::string_view payload) -> std::optional<std::string> {
        std::printf("id %d\n%s\n", static_cast<int>(id), payload_text(payload).c_str());
        std::fflush(stdout);
        // Returning nullopt sends the sender a reply without data.
        return std::nullopt;
      },
      loop, error);
  if (!port) {
    // Another process already serves this name, and describe_holder supplies its description for
    // the message.
    if (error == std::errc::address_in_use) {
      // The usual case is the candidate window's port, taken by the window the server started.
      std::fprintf(stderr,
                   "kep-port: cannot serve \"%s\": %s serves it; serve it before that program "
                   "starts, or stop that program first\n",
                   port_name, platform::ports::describe_holder(port_name).c_str());
    } else {
      std::fprintf(stderr, "kep-port: cannot serve \"%s\": %s\n", port_name,
                   error.message().c_str());
    }
    return 1;
  }

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("kep-port: pipe");
    return 1;
  }
  platform::UniqueFd read_end(ends[0]), write_end(ends[1]);
  // The descriptor is stored before SIGINT is rerouted, so the handler never writes to -1.
  interrupt_pipe_write_end = write_end.get();
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  loop.add_fd(read_end.get(), POLLIN, [&loop](short) { loop.stop(); });
  loop.on_power_off([&loop] { loop.stop(); });

  std::printf("serving %s\n", port_name);
  std::fflush(stdout);
  loop.run();
  ::signal(SIGINT, SIG_DFL);
  return 0;
}

}  // namespace kep_port
