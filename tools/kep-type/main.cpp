// kep-type: a terminal that types through the input-method server as an application would.
// It shows the document with the marked text and the caret, the candidates (serving the
// candidate window's port itself while no candidate window program does; else the labels that
// program's window shows) and the modes (from the messages, or from that program's status
// window).
//
//   kep-type [--connection NAME] [--app PATH] [--bundle-id ID] [--word-width 32|64]
//   kep-type --stop [--connection NAME]
//
// A terminal sends no lone modifier presses, so F2 stands for Shift pressed alone, F3 for
// Control alone, F4 for the Caps Lock key, and Ctrl-T, a tag and Return for the input menu's item.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "candidate_strip.h"
#include "gesture_keys.h"
#include "menu_list.h"
#include "platform/imk/gesture_player.h"
#include "platform/imk/client.h"
#include "platform/imk/missing_server.h"
#include "platform/files.h"
#include "platform/ports.h"
#include "platform/ports_holder.h"
#include "platform/runloop.h"
#include "platform/ui/window.h"
#include "server_log.h"
#include "server_stop.h"
#include "terminal.h"
#include "platform/tool_usage.h"
#include "type_document.h"
#include "type_screen.h"
#include "window_modes.h"
#include "window_page.h"

namespace {

constexpr const char* kDefaultConnection = "KEPInputConnectionName";
constexpr const char* kServerBundle = "com.corvana.inputmethod.IMKKEP";
constexpr const char* kCandidateWindowPort = "IMKKEPCANDIDATEWINDOW_RECEIVER";
constexpr std::chrono::milliseconds kWindowPagePoll{100};
constexpr const char* kLogPlace = "${XDG_STATE_HOME:-~/.local/state}/kep/IMKKEP.log";
// A server ends its companions' work before it exits; a loaded machine takes its time.
constexpr std::chrono::seconds kStopBound{20};

struct Options {
  bool stop = false;
  std::string connection = kDefaultConnection;
  platform::imk::ClientInfo client;
};

constexpr const char kUsage[] =
    "usage: kep-type [--connection NAME] [--app PATH] [--bundle-id ID] [--word-width 32|64]\n"
    "       kep-type --stop [--connection NAME]\n";

int usage() { return kep_tool::usage_error(kUsage); }

int help() {
  std::printf("%sA terminal that types through the input-method server as an application would:\n"
              "the document line, the candidates and the modes (中/英, punctuation, script,\n"
              "scheme). Type pinyin; Escape with nothing typed quits.\nKeys: %s.\n"
              "With no server running, kep-type starts one from its bundle (KEP_ROOT, else the\n"
              "staged root beside this program); that server and the programs it starts keep\n"
              "running after kep-type quits, logging to %s.\n"
              "--stop ends the server of this runtime folder and the programs it started, by\n"
              "process id. scripts/run.sh starts a server and kep-type together and stops the\n"
              "server at the end.\n",
              kUsage, kep_type::kGestureKeysHelp, kLogPlace);
  return 0;
}

bool parse_options(int argc, char** argv, Options& options) {
  options.client.application_path = "/usr/bin/kep-type";
  options.client.bundle_identifier = "com.corvana.kep-type";
  options.client.supports_unicode = true;
  int first = 1;
  if (argc > 1 && std::string_view(argv[1]) == "--stop") {
    options.stop = true;
    first = 2;
  }
  for (int i = first; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    // Stopping needs only the connection's name.
    if (options.stop && option != "--connection") return false;
    const std::string value = argv[++i];
    if (option == "--connection") {
      options.connection = value;
    } else if (option == "--app") {
      options.client.application_path = value;
    } else if (option == "--bundle-id") {
      options.client.bundle_identifier = value;
    } else if (option == "--word-width" && (value == "32" || value == "64")) {
      options.client.word_width = std::stoi(value);
    } else {
      return false;
    }
  }
  return true;
}

// The key a terminal key stands for; characters outside ASCII go as typed, with no key code.
platform::imk::KeyStroke stroke_for(const kep_terminal::TerminalKey& key) {
  if (!key.name.empty()) {
    if (auto stroke = platform::imk::key_named(key.name)) return *stroke;
  } else if (key.text.size() == 1) {
    if (auto stroke = platform::imk::key_for_character(key.text[0])) return *stroke;
  }
  return platform::imk::KeyStroke{key.text, 0, 0};
}

void show(const std::string& bytes) {
  std::fputs(bytes.c_str(), stdout);
  std::fflush(stdout);
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

int stop_server(const std::string& connection) {
  std::vector<pid_t> processes = kep_type::system_processes(connection, platform::files::root());
  if (processes.empty()) {
    std::printf("kep-type: no input-method server \"%s\" runs here; nothing to stop\n",
                connection.c_str());
    return 0;
  }
  // The server ends first: while it runs it starts a companion again that it sees end. Then its
  // programs, and any it started meanwhile (they hold their ports, now as no one's children).
  kep_type::StopOutcome outcome;
  if (const std::optional<pid_t> server = kep_type::server_of(connection)) {
    outcome = kep_type::stop_processes({*server}, kStopBound);
    std::erase(processes, *server);
    for (pid_t pid : kep_type::system_processes(connection, platform::files::root())) {
      if (std::find(processes.begin(), processes.end(), pid) == processes.end()) {
        processes.push_back(pid);
      }
    }
  }
  kep_type::StopOutcome rest = kep_type::stop_processes(processes, kStopBound);
  outcome.stopped.insert(outcome.stopped.end(), rest.stopped.begin(), rest.stopped.end());
  outcome.still_running.insert(outcome.still_running.end(), rest.still_running.begin(),
                               rest.still_running.end());
  if (!outcome.stopped.empty()) std::printf("kep-type: stopped %s\n", joined(outcome.stopped).c_str());
  if (!outcome.still_running.empty()) {
    std::fprintf(stderr, "kep-type: still running after %llds: %s\n",
                 static_cast<long long>(kStopBound.count()), joined(outcome.still_running).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (kep_tool::asks_for_help(argc, argv)) return help();
  if (!parse_options(argc, argv, options)) return usage();
  if (options.stop) return stop_server(options.connection);
  if (!kep_terminal::is_interactive()) {
    std::fprintf(stderr, "kep-type: needs a terminal to type into\n");
    return 1;
  }

  platform::RunLoop loop;
  kep_type::TypeDocument document(options.client.word_width);
  kep_type::CandidateStrip strip;
  kep_type::TypeScreen screen;
  kep_type::ScreenState state;
  state.document = &document;
  state.strip = &strip;
  auto redraw = [&] { show(screen.draw(state, kep_terminal::columns())); };

  std::error_code error;
  std::unique_ptr<platform::imk::Connection> connection =
      platform::imk::Connection::connect(options.connection, options.client, error);
  // A server started here starts its candidate window too, which must find its port free.
  const bool server_started_here = !connection && error == std::errc::connection_refused;
  if (server_started_here) {
    platform::imk::Connection::Options connect_options;
    connect_options.start_server = true;
    connect_options.server_bundle_identifier = kServerBundle;
    // The server inherits standard error; its log must not draw over the screen.
    std::optional<kep_type::StandardErrorToFile> to_log;
    if (auto log = kep_type::server_log_path()) to_log.emplace(*log);
    connection = platform::imk::Connection::connect(options.connection, options.client,
                                                    connect_options, error);
  }
  if (!connection) {
    if (error == std::errc::connection_refused) {
      std::fprintf(stderr, "kep-type: %s\n",
                   platform::imk::missing_server_text(options.connection, kServerBundle).c_str());
    } else {
      std::fprintf(stderr, "kep-type: cannot reach the input-method server \"%s\": %s (see %s)\n",
                   options.connection.c_str(), error.message().c_str(), kLogPlace);
    }
    return 1;
  }
  // Show the candidates here unless a candidate window program already does, or will.
  std::error_code port_error;
  std::unique_ptr<platform::ports::LocalPort> candidate_port;
  if (!server_started_here) {
    candidate_port = platform::ports::LocalPort::create(
        kCandidateWindowPort,
        [&](std::int32_t id, std::string_view payload) -> std::optional<std::string> {
          strip.apply(id, payload);
          redraw();
          return std::nullopt;
        },
        loop, port_error);
  }
  if (!candidate_port) {
    if (!server_started_here && port_error != std::errc::address_in_use) {
      std::fprintf(stderr, "kep-type: cannot serve %s: %s\n", kCandidateWindowPort,
                   port_error.message().c_str());
      return 1;
    }
    state.window_program_serves = true;
  }
  // The window program draws after the key's answer: its windows' states are looked at a few
  // times a second and the lines redrawn when a window wrote a new one.
  std::optional<platform::imk::WindowPage> window_page;
  std::optional<kep_type::WindowModes> window_modes;
  if (state.window_program_serves) {
    std::error_code render_error;
    if (auto render_folder = platform::ui::render_directory(render_error)) {
      loop.add_timer(
          kWindowPagePoll,
          [&, folder = *render_folder] {
            bool changed = false;
            auto page = platform::imk::read_window_page(folder);
            if (page && !(window_page && kep_type::same_page(*window_page, *page))) {
              window_page = std::move(page);
              state.window_page = &*window_page;
              changed = true;
            }
            auto modes = kep_type::read_window_modes(folder);
            if (modes && !(window_modes && *window_modes == *modes)) {
              window_modes = std::move(modes);
              state.window_modes = &window_modes->modes;
              changed = true;
            }
            if (changed) redraw();
          },
          kWindowPagePoll);
    }
  }

  const std::uint32_t context = connection->create_context(document);
  if (context == 0 || !connection->activate(context, false)) {
    std::fprintf(stderr, "kep-type: the input-method server refused the terminal: %s\n",
                 connection->error().message().c_str());
    return 1;
  }

  kep_type::GestureKeys gesture_keys;
  // The input menu as last listed after Ctrl-T, against which the tag typed is checked.
  std::vector<platform::imk::MenuItem> menu;
  platform::imk::GesturePlayer player(*connection, context);
  int status = 0;
  {
    kep_terminal::RawTerminal raw;
    if (!raw.active()) {
      std::fprintf(stderr, "kep-type: the terminal cannot be put into raw mode\n");
      return 1;
    }
    show(std::string("Type pinyin; Escape with nothing typed quits. ") +
         kep_type::kGestureKeysHelp + ".\r\n");
    redraw();
    loop.add_fd(STDIN_FILENO, POLLIN, [&](short) {
      std::optional<kep_terminal::TerminalKey> key = kep_terminal::read_key();
      if (!key) {
        loop.stop();
        return;
      }
      if (key->name == "esc" && document.marked().empty()) {
        loop.stop();
        return;
      }
      std::optional<bool> handled;
      state.note.clear();
      const std::optional<std::string> tag_typed = gesture_keys.menu_tag();
      if (!tag_typed && key->name == "ctrl-t") {
        if (auto items = connection->menu(context)) menu = std::move(*items);
        std::vector<std::string> lines = kep_type::menu_lines(menu, kep_terminal::columns() - 1);
        lines.insert(lines.begin(), "The input menu (Ctrl-T, the tag, Return chooses an item):");
        show(screen.keep_lines(lines));
      }
      std::optional<std::string> refusal;
      if (tag_typed && !tag_typed->empty() && key->name == "ret") {
        refusal = kep_type::menu_tag_refusal(menu, *tag_typed);
      }
      if (auto gestures = gesture_keys.take(*key)) {
        // A gesture never edits the document, whatever the server answers.
        handled = true;
        if (refusal) {
          state.note = *refusal;
          gestures->clear();
        }
        for (const platform::imk::Gesture& gesture : *gestures) {
          if (!player.play(gesture)) handled.reset();
          if (!handled) break;
        }
      } else {
        platform::imk::Gesture typed;
        typed.key = stroke_for(*key);
        handled = player.play(typed);
      }
      state.caps_lock = player.caps_lock();
      state.menu_tag = gesture_keys.menu_tag();
      if (!handled) {
        show("\r\nkep-type: the input-method server went away: " +
             connection->error().message() + "\r\n");
        status = 1;
        loop.stop();
        return;
      }
      if (!*handled) {
        if (key->name == "ret") {
          show(screen.keep(document.take_line()));
        } else {
          document.apply_key(key->name, key->text);
        }
      }
      redraw();
    });
    loop.run();
    show("\r\n");
  }
  connection->deactivate(context, platform::imk::DeactivationReason::FocusMoved);
  connection->destroy_context(context);
  // A server found running belongs to whoever started it (the run script stops its own); one
  // started here is nobody else's to stop.
  if (status == 0 && server_started_here) {
    const std::optional<pid_t> server = kep_type::server_of(options.connection);
    std::printf("The input-method server%s keeps running; \"kep-type --stop\" ends it and the "
                "programs it started.\n",
                server ? (" " + platform::ports::describe_process(*server)).c_str() : "");
  }
  return status;
}
