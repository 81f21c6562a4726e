// kep-imk-client: plays one application typing into the input-method server.
//
//   kep-imk-client [--connection NAME] [--app PATH] [--bundle-id ID] [--word-width 32|64]
//                  [--menu] SCRIPT
//
// Connects, creates and activates one context, plays the script (characters as typed, named
// keys such as <space> or <opt-1> in angle brackets, and the gestures <shift-tap>, <lshift>,
// <rshift>, <ctrl-tap>, <caps-on>, <caps-off>, <menu:TAG>, <activate>, <deactivate>,
// <deactivate:SOURCE> and <wait:MS>), deactivates and exits 0. A wait sends nothing for MS
// milliseconds (1 to 600000) and prints nothing of its own; what the server writes meanwhile
// is printed as it arrives. Prints one line per callback:
// "marked: TEXT sel=LOC,LEN|none repl=LOC,LEN|none underline=none|single|thick", "insert: TEXT", "query: NAME ... -> ANSWER",
// "keyboard: LAYOUT", "handled: yes|no" for each key, "flags: 0xFLAGS handled: yes|no" for each
// modifier change, "menu: TAG", "activated" and "deactivated"; with --menu, the context's menu
// after the script, one "item:" line each. A range at the application's "not found" location
// prints as "none"; the other width's value would print as the number it is. Exits 1 when no server answers or the
// connection fails, 2 on a usage error.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/imk/client.h"
#include "platform/imk/gesture_player.h"
#include "platform/files.h"
#include "platform/imk/missing_server.h"
#include "script_document.h"
#include "platform/tool_usage.h"

namespace {

using platform::imk::ClientInfo;
using platform::imk::Connection;
using platform::imk::DeactivationReason;
using platform::imk::Gesture;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = kep_tool::kExitUsage;
constexpr const char* kServerBundle = "com.corvana.inputmethod.IMKKEP";

// The server logs to its standard error: started from a terminal as the README starts it, its
// log goes to the server's log file, not over the terminal.
constexpr const char* kServerLogFolder = "~/.local/state/kep";

// What to type when nobody serves the connection: the server's command as the README gives it,
// with its log redirected; the framework's own text when no server bundle is found.
std::string missing_server_hint(const std::string& connection_name) {
  std::string text = platform::imk::missing_server_text(connection_name, kServerBundle);
  const std::optional<std::filesystem::path> program = platform::imk::server_program(kServerBundle);
  const std::string::size_type start = text.find("; start the server first: ");
  if (!program || start == std::string::npos) return text;
  return text.substr(0, start) + "; start the server first:\n  mkdir -p " + kServerLogFolder +
         "\n  KEP_ROOT=\"" + platform::files::root().string() + "\" \"" + program->string() +
         "\" 2>>" + kServerLogFolder + "/IMKKEP.log &";
}

constexpr const char kUsage[] =
    "usage: kep-imk-client [--connection NAME] [--app PATH] [--bundle-id ID] [--word-width 32|64]\n"
    "                      [--menu] SCRIPT\n"
    "Plays one application typing SCRIPT into the running input-method server (start it first,\n"
    "or use scripts/run.sh) and prints every callback: marked:, insert:, query:, keyboard:,\n"
    "handled:, flags:, menu:, activated, deactivated; with --menu the input menu after the\n"
    "script, one item: line each.\n"
    "  --connection NAME   the server's connection name (default KEPInputConnectionName)\n"
    "  --app PATH, --bundle-id ID   the application declared to the server\n"
    "  --word-width 32|64  how wide the application's \"not found\" location is (default 64);\n"
    "                      a range there prints as \"none\" (sel=none: no range)\n"
    "SCRIPT: characters as typed (a capital letter is typed with Shift), and in angle brackets:\n"
    "  named keys  <space> <bs> <del> <ret> <enter> <tab> <esc> <up> <down> <left> <right>\n"
    "              <home> <end> <pgup> <pgdn> <help> <f1>..<f15> <kp0>..<kp9> <kp.> <kp*>\n"
    "              <kp+> <kp/> <kp-> <kp=> <lt> (the character <)\n"
    "  modifiers   before a key: <shift-x> <ctrl-x> <opt-1> <cmd-x> <caps-x>, combined as\n"
    "              <ctrl-opt-x>\n"
    "  gestures    <shift-tap> (also <lshift>) <rshift> <ctrl-tap>: the modifier pressed and\n"
    "              released alone; <caps-on> <caps-off>; <menu:TAG> invokes the input menu's\n"
    "              item TAG; <activate> <deactivate> <deactivate:SOURCE> (to the input source\n"
    "              SOURCE); <wait:MS> takes what the input method sends for MS milliseconds\n"
    "              (1 to 600000)\n"
    "e.g. kep-imk-client 'nihao<space>'   kep-imk-client --menu '<menu:1101>'\n"
    "Exit status: 0 when the script was played, 1 when no server answers or the connection\n"
    "failed, 2 for a usage error.\n";

int usage() { return kep_tool::usage_error(kUsage); }

int fail(const std::string& what, const Connection& connection) {
  std::fprintf(stderr, "kep-imk-client: %s failed: %s\n", what.c_str(),
               connection.error().message().c_str());
  return kExitFailed;
}

// Prints what `gesture` got: the "handled" answer of a key or a modifier change, or that the
// rest was done.
void print_played(const Gesture& gesture, bool handled, std::uint64_t flags) {
  const char* answer = handled ? "yes" : "no";
  switch (gesture.kind) {
    case Gesture::Kind::Key:
      std::printf("handled: %s\n", answer);
      break;
    case Gesture::Kind::FlagsChanged:
      std::printf("flags: 0x%llx handled: %s\n", static_cast<unsigned long long>(flags), answer);
      break;
    case Gesture::Kind::InvokeMenuItem:
      std::printf("menu: %d\n", gesture.menu_tag);
      break;
    case Gesture::Kind::Activate:
      std::printf("activated\n");
      break;
    case Gesture::Kind::Deactivate:
      std::printf("deactivated\n");
      break;
    case Gesture::Kind::Wait:
      return;
  }
  std::fflush(stdout);
}

void print_menu(const std::vector<platform::imk::MenuItem>& items) {
  for (const platform::imk::MenuItem& item : items) {
    if (item.separator) {
      std::printf("item: separator\n");
      continue;
    }
    std::printf("item: %d \"%s\" state=%d key=\"%s\" modifiers=%#llx%s\n", item.tag,
                item.title.c_str(), item.state, item.key_equivalent.c_str(),
                static_cast<unsigned long long>(item.key_modifiers),
                item.enabled ? "" : " disabled");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(kUsage);
  std::string connection_name = "KEPInputConnectionName";
  ClientInfo info;
  info.bundle_identifier = "com.example.terminal";
  info.supports_unicode = true;
  info.can_override_keyboard = true;
  const char* script = nullptr;
  bool list_menu = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    bool has_value = i + 1 < argc;
    if (option == "--connection" && has_value) {
      connection_name = argv[++i];
    } else if (option == "--app" && has_value) {
      info.application_path = argv[++i];
    } else if (option == "--bundle-id" && has_value) {
      info.bundle_identifier = argv[++i];
    } else if (option == "--word-width" && has_value) {
      std::string_view width = argv[++i];
      if (width != "32" && width != "64") return usage();
      info.word_width = width == "32" ? 32 : 64;
    } else if (option == "--menu") {
      list_menu = true;
    } else if (!option.starts_with("--") && script == nullptr) {
      script = argv[i];
    } else {
      return usage();
    }
  }
  if (script == nullptr) return usage();
  std::string error_text;
  auto gestures = platform::imk::parse_gesture_script(script, &error_text);
  if (!gestures) {
    std::fprintf(stderr, "kep-imk-client: %s\n", error_text.c_str());
    return kExitUsage;
  }

  std::error_code error;
  auto connection = Connection::connect(connection_name, info, error);
  if (!connection) {
    if (error == std::errc::connection_refused) {
      std::fprintf(stderr, "kep-imk-client: %s\n", missing_server_hint(connection_name).c_str());
    } else {
      std::fprintf(stderr, "kep-imk-client: cannot connect to \"%s\": %s\n",
                   connection_name.c_str(), error.message().c_str());
    }
    return kExitFailed;
  }
  kep_imk_client::ScriptDocument document(stdout, info.word_width);
  std::uint32_t context = connection->create_context(document);
  if (context == 0) {
    if (connection->error()) return fail("creating the context", *connection);
    std::fprintf(stderr, "kep-imk-client: the input method refused the context\n");
    return kExitFailed;
  }
  if (!connection->activate(context, false)) return fail("activating", *connection);
  platform::imk::GesturePlayer player(*connection, context);
  for (const Gesture& gesture : *gestures) {
    std::optional<bool> handled = player.play(gesture);
    if (!handled) return fail("playing", *connection);
    print_played(gesture, *handled, player.last_flags());
  }
  if (list_menu) {
    auto items = connection->menu(context);
    if (!items) return fail("listing the menu", *connection);
    print_menu(*items);
  }
  if (!connection->deactivate(context, DeactivationReason::FocusMoved)) {
    return fail("deactivating", *connection);
  }
  connection->destroy_context(context);
  return 0;
}
