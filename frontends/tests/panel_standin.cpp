#include "panel_standin.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace kep_standin {
namespace {

struct Commands {
  const char* program;
  GMainLoop* loop;
  std::function<void(const std::string&)> activate;
};

gboolean on_command(GIOChannel* input, GIOCondition, gpointer data) {
  auto* commands = static_cast<Commands*>(data);
  gchar* line = nullptr;
  gsize terminator = 0;
  const GIOStatus status = g_io_channel_read_line(input, &line, nullptr, &terminator, nullptr);
  // At end of input, or on a read error, the loop is quit and the watch removed; the Commands
  // record is never freed.
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    g_main_loop_quit(commands->loop);
    return G_SOURCE_REMOVE;
  }
  if (line == nullptr) return G_SOURCE_CONTINUE;
  // terminator is the offset of the line ending, so the command leaves out the newline; an empty
  // line falls through with no message.
  const std::string_view command(line, terminator);
  constexpr std::string_view kActivate = "activate ";
  if (command.starts_with(kActivate)) {
    commands->activate(std::string(command.substr(kActivate.size())));
  } else if (!command.empty()) {
    std::fprintf(stderr, "%s: unknown command \"%.*s\"\n", commands->program,
                 static_cast<int>(command.size()), command.data());
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void write_state(const char* program, const char* path, const std::string& text) {
  // The text goes to PATH.new and is then renamed over PATH, so a reader sees either the old
  // contents or the new, whole. When only the rename fails, error stays null and the message says
  // the rename failed.
  const std::string temporary = std::string(path) + ".new";
  GError* error = nullptr;
  if (!g_file_set_contents(temporary.c_str(), text.data(), static_cast<gssize>(text.size()),
                           &error) ||
      std::rename(temporary.c_str(), path) != 0) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path,
                 error != nullptr ? error->message : "rename failed");
    g_clear_error(&error);
  }
}

void serve_commands(const char* program, GMainLoop* loop,
                    std::function<void(const std::string& key)> activate) {
  // Lives as long as the program.
  auto* commands = new Commands{program, loop, std::move(activate)};
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_command,
                 commands);
}

}  // namespace kep_standin
