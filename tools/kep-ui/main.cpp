// kep-ui: sends one command to a program's control port and prints the reply.
//
//   kep-ui PROGRAM COMMAND...
//   kep-ui PROGRAM views WINDOW     (the names "click" takes, from the window's state file)
//
// The words of COMMAND are joined with single spaces, e.g.
//   kep-ui IMKKEPCandidateWindow drag candidate 10 50
//   kep-ui IMKKEP up about 210 27 shift           (a click's release with Shift held)
//   kep-ui IMKKEPPreferences key alert " "
//   kep-ui IMKKEPPreferences keycode Preferences 36 0         (Return, to the first responder)
//   kep-ui IMKKEPPreferences keycode Preferences 0 command    (Command-A)
//   kep-ui IMKKEPPreferences flags Preferences 0x20000        (Shift held)
//   kep-ui IMKKEPPreferences click Preferences Fuzzy   (a view by its identifier)
//   kep-ui IMKKEPPreferences answer alert BUTTON_YES          (for the next alert)
//   kep-ui IMKKEPPreferences answer open-panel words.scel     (for the next open panel)
//   kep-ui IMKKEPPreferences answer colour 255 128 0          (to the open colour panel)
//   kep-ui IMKKEPPreferences answer font "WenQuanYi Micro Hei" 14  (to the open font panel)
//   kep-ui IMKKEPPreferences drop Preferences 120 80 a.ssf b.ssf   (files dropped there)
// The values of an answer and the paths of a drop are sent one each, spaces and backslashes
// escaped; the paths of an open-panel answer or a drop are made absolute from this tool's
// working folder first ("cancel" stays).
// The answer is awaited as long as the program runs: a program busy for a while (a long build
// on a loaded machine) answers late, and one that ends closes the connection, which ends the
// wait.
// Exit status: 0 when the program answered "ok", 1 for an error reply, when nobody serves the
// port or when the program ended before it answered, 2 for a usage error.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/plist.h"
#include "platform/ports.h"
#include "platform/runtime_dir.h"
#include "platform/tool_usage.h"
#include "platform/ui/control_command.h"
#include "platform/ui/control_server.h"
#include "platform/ui/window.h"
#include "view_names.h"

namespace {

constexpr int kExitFailed = 1;
// Longer than any command takes: the wait ends when the program answers or ends, not by time.
constexpr std::chrono::milliseconds kWhileTheProgramRuns = std::chrono::hours(24);
constexpr int kExitUsage = kep_tool::kExitUsage;

constexpr const char kUsage[] =
    "usage: kep-ui PROGRAM COMMAND...\n"
    "       kep-ui PROGRAM views WINDOW\n"
    "Sends one command to a running program's control port and prints its answer; \"views\"\n"
    "lists the VIEW names a window's state shows (what \"click\" takes), one a line.\n"
    "PROGRAM: a program with windows, as named by the folder windows/PROGRAM/ where it writes\n"
    "  its pictures, under the runtime folder ($KEP_RUNTIME_DIR, else $XDG_RUNTIME_DIR/kep,\n"
    "  else /tmp/kep-<uid>): IMKKEP, IMKKEPCandidateWindow, IMKKEPPreferences (open it with\n"
    "  the input menu's item 1101: kep-imk-client '<menu:1101>'), KEPUpdater,\n"
    "  KepCellDictUpdater, KEPUninstallerAdmin, KEPUninstallerUser.\n"
    "WINDOW: a window's name, the file name of its WINDOW.png and WINDOW.state there; VIEW: an\n"
    "  identifier the window's state lists.\n"
    "commands (window points, origin at the bottom left):\n"
    "  down|up|drag|double|move WINDOW X Y [KEYS]\n"
    "    KEYS: modifier keys held, shift, control, option, command joined by '+'\n"
    "  scroll WINDOW X Y DY   (DY > 0 shows what is above)\n"
    "  enter|exit WINDOW TAG\n"
    "  key WINDOW CHARACTERS\n"
    "  keycode WINDOW CODE FLAGS [CHARACTERS]\n"
    "    CODE: a virtual key code 0..127 (Return 36, Tab 48, Delete 51, Escape 53,\n"
    "          Left 123, Right 124, Down 125, Up 126); FLAGS: modifier masks as a\n"
    "          number (0x20000 Shift, 0x40000 Control, 0x80000 Option, 0x100000\n"
    "          Command) or KEYS as above, 0 for none\n"
    "  flags WINDOW FLAGS     (the modifier keys held changed)\n"
    "  click WINDOW VIEW      (VIEW: an identifier \"views WINDOW\" lists)\n"
    "  close WINDOW\n"
    "  show WINDOW            (to the front, visible and key)\n"
    "  answer KIND VALUE...   (the next dialog's answer; KIND: alert, VALUE: a\n"
    "                          button key such as BUTTON_YES; KIND: open-panel,\n"
    "                          VALUE: the paths chosen, or cancel)\n"
    "  answer colour R G B    (the open colour panel's choice, 0..255 each)\n"
    "  answer font FAMILY SIZE (the open font panel's choice)\n"
    "  drop WINDOW X Y PATH...  (files dropped at the point)\n"
    "e.g. kep-ui IMKKEPPreferences views Preferences\n"
    "     kep-ui IMKKEPPreferences click Preferences Fuzzy   (the fuzzy-pinyin pane)\n"
    "The preferences program writes the settings (imkkep.plist) when its window closes\n"
    "(kep-ui IMKKEPPreferences close Preferences): a change takes effect then, not at the click.\n"
    "kep-ui waits for the answer as long as the program runs, however busy it is.\n"
    "Exit status: 0 when the program answered \"ok\", 1 for an error reply or when the\n"
    "program does not run or ends before it answers, 2 for a usage error.\n";

int usage() { return kep_tool::usage_error(kUsage); }

// What to do when `program` does not serve its control port.
std::string how_to_open(std::string_view program) {
  if (program == "IMKKEPPreferences") {
    return "open it with the input menu's item 1101: kep-imk-client '<menu:1101>'";
  }
  if (program == "IMKKEP" || program == "IMKKEPCandidateWindow") {
    return "start the input-method server first (scripts/run.sh), which opens its windows";
  }
  return "start it first";
}

// The command's words joined by spaces; the values of an answer and the paths of a drop
// escaped, the paths of an open panel or a drop made absolute, since the program's working
// folder is not this one's.
std::optional<std::string> command_text(int argc, char** argv) {
  std::string command = argv[2];
  const bool answer = command == "answer" && argc > 3;
  const bool drop = command == "drop";
  // The first value: after the kind of an answer, after WINDOW X Y of a drop.
  const int first_value = answer ? 4 : drop ? 6 : argc;
  const bool paths =
      drop || (answer && std::string_view(argv[3]) == platform::ui::kOpenPanelAnswer);
  for (int i = 3; i < argc; ++i) {
    command += ' ';
    if (i < first_value) {
      command += argv[i];
      continue;
    }
    std::string value = argv[i];
    // "cancel" answers an open panel; a dropped file of that name is a path like any other.
    const bool cancels = !drop && value == platform::ui::kOpenPanelCancel;
    if (paths && !cancels && !value.empty()) {
      std::error_code error;
      const std::filesystem::path absolute = std::filesystem::absolute(value, error);
      if (error) {
        std::fprintf(stderr, "kep-ui: %s: %s\n", value.c_str(), error.message().c_str());
        return std::nullopt;
      }
      value = absolute.string();
    }
    command += platform::ui::escape_answer_value(value);
  }
  return command;
}

// Prints the names of `window`'s views from the state it last wrote under the render folder.
int list_views(const std::string& program, const std::string& window) {
  if (!platform::runtime::is_valid_name(program) || !platform::runtime::is_valid_name(window)) {
    std::fprintf(stderr, "kep-ui: invalid program or window name\n");
    return kExitUsage;
  }
  std::error_code error;
  const std::optional<std::filesystem::path> render = platform::ui::render_directory(error);
  if (!render) {
    std::fprintf(stderr, "kep-ui: no folder of window pictures: %s\n", error.message().c_str());
    return kExitFailed;
  }
  const std::filesystem::path file = *render / "windows" / program / (window + ".state");
  const std::optional<platform::plist::Value> state = platform::plist::read_file(file, error);
  if (!state || state->as_dictionary() == nullptr) {
    std::fprintf(stderr, "kep-ui: %s has written no window \"%s\" (%s: %s); %s\n",
                 program.c_str(), window.c_str(), file.c_str(),
                 error ? error.message().c_str() : "not a window state", how_to_open(program).c_str());
    return kExitFailed;
  }
  for (const std::string& name : kep_ui::clickable_names(*state->as_dictionary())) {
    std::printf("%s\n", name.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(kUsage);
  if (argc < 3) return usage();
  if (std::string_view(argv[2]) == "views") {
    if (argc != 4) return usage();
    return list_views(argv[1], argv[3]);
  }
  const std::string port_name = platform::ui::control_port_name(argv[1]);
  const std::optional<std::string> text = command_text(argc, argv);
  if (!text) return kExitFailed;
  const std::string& command = *text;
  if (command.size() > platform::ui::kMaxControlCommand) {
    std::fprintf(stderr, "kep-ui: command too long\n");
    return kExitUsage;
  }

  std::error_code error;
  auto remote = platform::ports::RemotePort::open(port_name, error, kWhileTheProgramRuns);
  if (!remote) {
    if (error == std::errc::invalid_argument) {
      std::fprintf(stderr, "kep-ui: invalid program name \"%s\"\n", argv[1]);
      return kExitUsage;
    }
    std::fprintf(stderr, "kep-ui: %s does not run here (nobody serves %s: %s); %s\n", argv[1],
                 port_name.c_str(), error.message().c_str(), how_to_open(argv[1]).c_str());
    return kExitFailed;
  }
  auto reply = remote->send(1, command, kWhileTheProgramRuns, kWhileTheProgramRuns);
  if (reply.status != platform::ports::SendStatus::Success || !reply.data) {
    // A failed send has no data either: its status says what went wrong.
    std::fprintf(stderr, "kep-ui: %s: %s\n", port_name.c_str(),
                 reply.status != platform::ports::SendStatus::Success
                     ? platform::ports::describe(reply.status)
                     : "no reply");
    return kExitFailed;
  }
  std::printf("%s\n", reply.data->c_str());
  return *reply.data == platform::ui::kControlOk ? 0 : kExitFailed;
}
