/*
 * Opens a local port named after the program and passes each request payload on it to the server's
 * window registry, whose optional reply goes back; only then attaches the display host to the run
 * loop.
 */
#include "platform/ui/control_server.h"

#include "platform/ui/display_host.h"

namespace platform::ui {

std::string control_port_name(std::string_view program) {
  // A program "viewer" serves "viewer.control".
  return std::string(program) + ".control";
}

std::unique_ptr<ControlServer> ControlServer::create(std::string_view program, RunLoop& loop,
                                                     std::error_code& error,
                                                     const ports::LocalPortOptions& options) {
  std::unique_ptr<ControlServer> server(new ControlServer());
  WindowRegistry* registry = &server->registry_;
  server->port_ = ports::LocalPort::create(
      control_port_name(program),
      [registry](std::int32_t, std::string_view payload) -> std::optional<std::string> {
        return registry->perform(payload);
      },
      loop, error, options);
  // When the port fails, nothing is attached and the caller gets nullptr.
  if (!server->port_) return nullptr;
  // Every program with windows serves this port: where there is a screen, they show there too.
  attach_display_host(loop);
  return server;
}

}  // namespace platform::ui
