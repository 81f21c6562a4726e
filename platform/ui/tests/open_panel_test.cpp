/*
 * Checks the open panel against the answers it takes and against the browser a person uses.
 * OpenPanelTest builds a temporary folder of choices, a run loop, a registry and a panel on them.
 * Each end code is recorded by a handler that stops the loop, so a test begins the panel, answers
 * or clicks through the registry, then runs the loop until the handler has run. Answers are
 * checked against the panel's rules (files, folders, several items, allowed types); a refusal
 * leaves the panel running. Answers sent before a run are queued and checked when it starts, and
 * each end's summary line reaches a global vector through the dialog log sink.
 */
#include "platform/ui/open_panel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/scoped_env.h"
#include "platform/ui/control_command.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_log.h"
#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"

namespace platform::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::bool_at;
using test_support::dictionary_at;
using test_support::read_state_file;
using test_support::RenderDir;
using test_support::string_at;

// Shared with keep_line, a plain function the log sink can take. SetUp clears it so each test sees
// only its own lines.
std::vector<std::string> logged;
void keep_line(std::string_view line) { logged.emplace_back(line); }

// A folder to choose from: files of a few types, a folder that is a dictionary, a plain
// folder, a link, a pipe, and a name with a space.
struct Choices {
  testing_support::TempDir temp;
  // Made canonical so that a temp folder reached through a link still compares equal to the
  // resolved paths the panel reports.
  fs::path dir = fs::canonical(temp.path());

  Choices() {
    // "words.scel" and "Words.SCEL" are distinct entries only on a case-sensitive filesystem.
    // "sub/deep.scel" gets its folder from create_directories.
    for (const char* file : {"words.scel", "Words.SCEL", "notes.txt", "My Words.scel",
                             "sub/deep.scel", "noextension"}) {
      fs::create_directories((dir / file).parent_path());
      std::ofstream(dir / file) << "x";
    }
    fs::create_directory(dir / "pack.dict");
    fs::create_directory(dir / "plain");
    // link.scel points at a real file, yet the panel refuses it as an answer; sublink is a folder
    // link the panel follows on the way to a file.
    fs::create_symlink(dir / "words.scel", dir / "link.scel");
    fs::create_directory_symlink(dir / "sub", dir / "sublink");
    ::mkfifo((dir / "pipe.scel").c_str(), 0600);
  }
  // The absolute path of a name under the folder, the form the panel reports in filenames().
  std::string at(const std::string& name) const { return (dir / name).string(); }
};

class OpenPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    logged.clear();
    // The sink is installed before any panel activity, so every end line lands in logged. TearDown
    // removes it so keep_line is not called after the test.
    set_dialog_log_sink(keep_line);
    panel_.set_title("Add a dictionary");
    // The leading dot of ".scel" is dropped: messages and the state list the types as "dict,
    // scel".
    panel_.set_allowed_file_types({"dict", ".scel"});
    panel_.set_directory(choices_.dir);
  }
  void TearDown() override { set_dialog_log_sink(nullptr); }

  // The handler stops the loop, which is what ends run_until_ended; otherwise that call waits the
  // full 20 seconds.
  OpenPanel::EndHandler recorder() {
    return [this](int code) {
      ended_.push_back(code);
      loop_.stop();
    };
  }
  // Runs the loop until the end handler has run (it stops the loop).
  void run_until_ended() { loop_.run_for(20s); }
  // The panel's answer as kep-ui would send it.
  std::string answer(const std::vector<std::string>& values) {
    std::string command = "answer open-panel";
    // Each value is escaped so the space in "My Words.scel" stays inside one value.
    for (const std::string& value : values) command += " " + escape_answer_value(value);
    return registry_.perform(command);
  }
  plist::Dictionary shows() const {
    const plist::Dictionary state = read_state_file(render_.file("open-panel.state"));
    const plist::Dictionary* found = dictionary_at(state, "shows");
    return found ? *found : plist::Dictionary{};
  }

  Choices choices_;
  RenderDir render_;
  RunLoop loop_;
  WindowRegistry registry_;
  // Declared after registry_ and loop_, which it is built on, so those exist first and are
  // destroyed after it.
  OpenPanel panel_{registry_, loop_, "TestProgram"};
  std::vector<int> ended_;
};

TEST_F(OpenPanelTest, AnswersAreCheckedAgainstThePanelsRules) {
  struct Case {
    const char* what;
    bool files, folders, multiple;
    std::vector<std::string> values;
    // "" when taken; else the refusal after "error: ".
    std::string refused;
    std::vector<std::string> chosen;  // names under the folder, when taken
  };
  const std::string d = choices_.dir.string();
  // Relative values resolve against the panel's folder, and links on the way are followed. A path
  // through a file fails ("notes.txt/../words.scel"), and a link as the last part is refused even
  // though it points at a file. A folder must be of an allowed type even when folders may be
  // chosen, and "pack.dict/" is reported without its slash.
  const Case cases[] = {
      {"a file", true, false, false, {"words.scel"}, "", {"words.scel"}},
      {"an absolute path", true, false, false, {d + "/sub/../words.scel"}, "", {"words.scel"}},
      {"dots after a file", true, false, false, {d + "/notes.txt/../words.scel"},
       "no such file or folder: " + d + "/notes.txt/../words.scel", {}},
      {"dots on the way", true, false, false, {"sub/../Words.SCEL"}, "", {"Words.SCEL"}},
      {"a link on the way", true, false, false, {"sublink/deep.scel"}, "", {"sub/deep.scel"}},
      {"a space", true, false, false, {"My Words.scel"}, "", {"My Words.scel"}},
      {"missing", true, false, false, {"missing.scel"},
       "no such file or folder: " + d + "/missing.scel", {}},
      {"missing folder on the way", true, false, false, {"nowhere/a.scel"},
       "no such file or folder: " + d + "/nowhere/a.scel", {}},
      {"wrong extension", true, false, false, {"notes.txt"},
       d + "/notes.txt is not of an allowed type (dict, scel)", {}},
      {"no extension", true, false, false, {"noextension"},
       d + "/noextension is not of an allowed type (dict, scel)", {}},
      {"a folder when only files", true, false, false, {"pack.dict"},
       d + "/pack.dict is a folder; the panel chooses files", {}},
      {"a folder when folders too", true, true, false, {"pack.dict/"}, "", {"pack.dict"}},
      {"a plain folder needs a type too", true, true, false, {"plain"},
       d + "/plain is not of an allowed type (dict, scel)", {}},
      {"a file when only folders", false, true, false, {"words.scel"},
       d + "/words.scel is a file; the panel chooses folders", {}},
      {"two when one", true, false, false, {"words.scel", "Words.SCEL"},
       "the panel takes one item, not 2", {}},
      {"two when several", true, false, true, {"words.scel", "Words.SCEL"}, "",
       {"words.scel", "Words.SCEL"}},
      {"one bad among several", true, false, true, {"words.scel", "notes.txt"},
       d + "/notes.txt is not of an allowed type (dict, scel)", {}},
      {"a link is not followed", true, true, false, {"link.scel"},
       d + "/link.scel is a symbolic link, neither a file nor a folder", {}},
      {"a pipe", true, false, false, {"pipe.scel"},
       d + "/pipe.scel is neither a file nor a folder", {}},
      {"cancel", true, false, false, {"cancel"}, "", {}},
  };
  for (const Case& c : cases) {
    // Every rule and the folder are set again for each case, since an earlier run can move the
    // panel's folder to that of its choice.
    panel_.set_can_choose_files(c.files);
    panel_.set_can_choose_directories(c.folders);
    panel_.set_allows_multiple_selection(c.multiple);
    panel_.set_directory(choices_.dir);
    ended_.clear();
    ASSERT_TRUE(panel_.begin(recorder())) << c.what;
    const std::string reply = answer(c.values);
    if (!c.refused.empty()) {
      EXPECT_EQ(reply, "error: " + c.refused) << c.what;
      // After a refusal nothing is queued for a later run, and a "cancel" answer is needed to end
      // this one.
      EXPECT_TRUE(panel_.is_running()) << c.what << ": a refused answer leaves it waiting";
      EXPECT_EQ(registry_.answers().queued(kOpenPanelAnswer), 0u) << c.what;
      EXPECT_EQ(answer({"cancel"}), "ok") << c.what;
    } else {
      EXPECT_EQ(reply, "ok") << c.what;
    }
    // An end can happen later from the loop, as a queued answer shows, so the loop runs before
    // ended_ is checked.
    run_until_ended();
    std::vector<std::string> chosen;
    for (const std::string& name : c.chosen) chosen.push_back(choices_.at(name));
    EXPECT_EQ(panel_.filenames(), chosen) << c.what;
    // An empty expected list means the run was cancelled; the refused cases end through "cancel"
    // and expect kPanelCancelReturn.
    const int code = chosen.empty() ? kPanelCancelReturn : kPanelOKReturn;
    EXPECT_EQ(ended_, std::vector<int>{code}) << c.what;
    EXPECT_FALSE(panel_.is_visible()) << c.what;
  }
}

TEST_F(OpenPanelTest, AnOKKeepsTheChoiceAndItsFolderInTheState) {
  ASSERT_TRUE(panel_.begin(recorder()));
  // Before any answer, the state already shows the run, its folder and the normalised types.
  const plist::Dictionary running = shows();
  EXPECT_EQ(bool_at(running, "running"), true);
  EXPECT_EQ(string_at(running, "directory"), choices_.dir.string());
  EXPECT_EQ(test_support::strings(test_support::array_at(running, "allowedFileTypes")),
            (std::vector<std::string>{"dict", "scel"}));
  EXPECT_EQ(answer({choices_.at("sub/deep.scel")}), "ok");
  run_until_ended();
  EXPECT_EQ(panel_.return_code(), kPanelOKReturn);
  // The folder of the chosen file is kept as the panel's directory for the next run.
  EXPECT_EQ(panel_.directory(), choices_.dir / "sub");
  EXPECT_EQ(panel_.urls(), std::vector<fs::path>{choices_.dir / "sub" / "deep.scel"});
  const plist::Dictionary ended = shows();
  EXPECT_EQ(bool_at(ended, "running"), false);
  EXPECT_EQ(test_support::integer_at(ended, "returnCode"), kPanelOKReturn);
  EXPECT_EQ(test_support::strings(test_support::array_at(ended, "filenames")),
            std::vector<std::string>{choices_.at("sub/deep.scel")});
  // The log line gives the title, the chosen path and how the answer arrived ("by an answer"
  // here).
  EXPECT_EQ(logged, std::vector<std::string>{"open panel \"Add a dictionary\" answered \"" +
                                             choices_.at("sub/deep.scel") + "\" by an answer"});
}

TEST_F(OpenPanelTest, AQueuedAnswerIsTakenAtOnce) {
  EXPECT_EQ(answer({"words.scel"}), "ok");
  // With no run in progress, the reply is still "ok" and the answer waits in the registry's queue
  // for kOpenPanelAnswer.
  EXPECT_EQ(registry_.answers().queued(kOpenPanelAnswer), 1u) << "no panel runs yet";
  ASSERT_TRUE(panel_.begin(recorder()));
  // begin takes the queued answer at once, so the panel is no longer running, but ended_ fills
  // only when the loop runs.
  EXPECT_FALSE(panel_.is_running());
  run_until_ended();
  EXPECT_EQ(ended_, std::vector<int>{kPanelOKReturn});
  EXPECT_EQ(panel_.filenames(), std::vector<std::string>{choices_.at("words.scel")});

  EXPECT_EQ(answer({"cancel"}), "ok");
  // run_modal also takes a queued "cancel" and returns its code directly, with no end handler.
  EXPECT_EQ(panel_.run_modal(), kPanelCancelReturn);
  EXPECT_TRUE(panel_.urls().empty());
}

TEST_F(OpenPanelTest, RunModallyWithNothingOrARefusedAnswerQueuedItCancelsAndSaysSo) {
  // With nothing queued, run_modal does not wait: it cancels and logs "answered by default".
  EXPECT_EQ(panel_.run_modal(), kPanelCancelReturn);
  EXPECT_EQ(logged,
            std::vector<std::string>{"open panel \"Add a dictionary\" answered by default: cancel"});
  EXPECT_EQ(string_at(shows(), "answeredBy"), "by default");

  logged.clear();
  // Queued unchecked. run_modal then checks it, logs the refusal and falls back to the default
  // cancel, which empties the queue.
  EXPECT_EQ(answer({"notes.txt"}), "ok") << "queued unchecked: no panel runs";
  EXPECT_EQ(panel_.run_modal(), kPanelCancelReturn);
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "open panel \"Add a dictionary\": the queued answer is refused: " +
                            choices_.at("notes.txt") + " is not of an allowed type (dict, scel)",
                        "open panel \"Add a dictionary\" answered by default: cancel"}));
  EXPECT_EQ(registry_.answers().queued(kOpenPanelAnswer), 0u);
}

TEST_F(OpenPanelTest, TheCancelButtonAndEscapeCancel) {
  // "\x1b" is Escape typed into the panel.
  const char* commands[] = {"click open-panel cancel", "key open-panel \x1b"};
  for (const char* command : commands) {
    ended_.clear();
    ASSERT_TRUE(panel_.begin(recorder()));
    // OK with nothing named neither ends the run nor returns an error; a prompt appears in the
    // message instead.
    EXPECT_EQ(registry_.perform("click open-panel ok"), "ok");
    EXPECT_TRUE(panel_.is_running()) << "nothing named: nothing opened";
    EXPECT_EQ(string_at(shows(), "message"), "Choose a file, or type its path.");
    EXPECT_EQ(registry_.perform(command), "ok") << command;
    run_until_ended();
    EXPECT_EQ(ended_, std::vector<int>{kPanelCancelReturn}) << command;
  }
}

TEST_F(OpenPanelTest, AsASheetItNamesItsParentAndEndsThroughTheSheetPath) {
  Window parent("TestProgram", "Preferences", Rect{100, 100, 640, 480});
  ASSERT_TRUE(registry_.add(parent));
  parent.order_front();
  ASSERT_TRUE(panel_.begin_sheet(parent, recorder()));
  // While the sheet is attached, the parent returns the panel as its sheet; after the run ends it
  // returns nullptr.
  EXPECT_EQ(parent.attached_sheet(), &panel_);
  EXPECT_EQ(string_at(shows(), "parent"), "Preferences");
  EXPECT_EQ(string_at(read_state_file(render_.file("open-panel.state")), "sheetParent"),
            "Preferences");
  // Window y runs upward, so the sheet's top edge (y + height) meets the parent's top at 100 + 480
  // = 580.
  EXPECT_EQ(panel_.frame().y + panel_.frame().height, 100 + 480);
  // A second begin fails while the sheet runs, and the sheet stays attached.
  EXPECT_FALSE(panel_.begin(recorder())) << "it runs already";
  // A sheet refuses answers the same way and keeps running.
  EXPECT_EQ(answer({"pack.dict"}), "error: " + choices_.at("pack.dict") +
                                       " is a folder; the panel chooses files");
  EXPECT_EQ(answer({"Words.SCEL"}), "ok");
  run_until_ended();
  EXPECT_EQ(ended_, std::vector<int>{kPanelOKReturn});
  EXPECT_EQ(parent.attached_sheet(), nullptr);
}

// The browser as a person uses it: what the list shows, typing, clicks and double clicks.
class OpenPanelBrowserTest : public OpenPanelTest {
 protected:
  void SetUp() override {
    OpenPanelTest::SetUp();
    // Hidden entries are made only here, after the base SetUp, and they must never appear in the
    // list.
    std::ofstream(choices_.dir / ".hidden.scel") << "x";
    fs::create_directory(choices_.dir / ".hidden-folder");
  }
  // The names the list shows, top down.
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    const auto* list = dynamic_cast<const FolderListView*>(panel_.find_view("files"));
    if (list == nullptr) return names;
    for (const FolderEntry& entry : list->entries()) {
      // Folders get a trailing "/" and entries the panel would refuse get " (dim)", e.g. "plain/
      // (dim)".
      names.push_back(entry.name + (entry.is_folder ? "/" : "") + (entry.choosable ? "" : " (dim)"));
    }
    return names;
  }
  // The middle of the listed entry `name`, in the panel's points.
  std::optional<Point> entry_point(const std::string& name) {
    auto* list = dynamic_cast<FolderListView*>(panel_.find_view("files"));
    if (list == nullptr) return std::nullopt;
    // Finds the row by exact name. Scrolling first keeps the row on screen, so the centre point
    // lands on it.
    for (std::size_t row = 0; row < list->entries().size(); ++row) {
      if (list->entries()[row].name != name) continue;
      list->scroll_row_to_visible(static_cast<int>(row));
      const std::optional<Rect> cell = list->frame_of_row(static_cast<int>(row));
      if (!cell) return std::nullopt;
      return list->convert_to_window(Point{cell->x + cell->width / 2, cell->y + cell->height / 2});
    }
    return std::nullopt;
  }
  // A click on the listed entry `name` with the modifier keys `flags` held.
  void click_entry_holding(const std::string& name, std::uint64_t flags) {
    const std::optional<Point> at = entry_point(name);
    ASSERT_TRUE(at) << name << " is not shown";
    // Sent straight to the panel rather than through the registry, so the modifier flags ride
    // along on both the down and the up.
    panel_.handle_mouse(MouseEvent{MouseEventType::Down, *at, 1, flags});
    panel_.handle_mouse(MouseEvent{MouseEventType::Up, *at, 1, flags});
  }
  std::string path_text() {
    auto* field = dynamic_cast<TextField*>(panel_.find_view("path"));
    return field ? field->text() : "no path field";
  }
  // A double click (or a click) on the listed entry `name` through the control port.
  std::string click_entry(const std::string& name, bool twice) {
    const std::optional<Point> at = entry_point(name);
    if (!at) return "not shown: " + name;
    const std::string where = " open-panel " + std::to_string(at->x) + " " + std::to_string(at->y);
    if (twice) return registry_.perform("double" + where);
    const std::string down = registry_.perform("down" + where);
    // The up is sent only when the down was taken; otherwise the down's reply is returned.
    return down == "ok" ? registry_.perform("up" + where) : down;
  }
};

TEST_F(OpenPanelBrowserTest, ItListsFoldersFirstHidesHiddenOnesAndDimsWhatItWouldNotTake) {
  panel_.set_can_choose_directories(true);
  ASSERT_TRUE(panel_.begin(recorder()));
  // Folders come first. Within each group names sort ignoring case, so "My Words.scel" falls
  // between "link.scel" and "noextension", and "Words.SCEL" comes before "words.scel". plain, sub
  // and sublink are of no allowed type, link.scel is a link and pipe.scel a pipe, so all are
  // dimmed.
  EXPECT_EQ(listed(), (std::vector<std::string>{
                          "pack.dict/", "plain/ (dim)", "sub/ (dim)", "sublink/ (dim)",
                          "link.scel (dim)", "My Words.scel", "noextension (dim)",
                          "notes.txt (dim)", "pipe.scel (dim)", "Words.SCEL", "words.scel"}));
  EXPECT_EQ(string_at(shows(), "browsing"), choices_.dir.string());
  // The state shows the dimming as the list draws it.
  const plist::Dictionary files = test_support::described(*panel_.find_view("files"));
  const auto* colours = test_support::array_at(files, "text_colours");
  ASSERT_NE(colours, nullptr);
  // Index 6 is "noextension": the four folders come first, then link.scel and My Words.scel at 4
  // and 5.
  EXPECT_EQ(test_support::strings((*colours)[6].as_array()),
            std::vector<std::string>{"#999999"})
      << "noextension is dimmed";
  EXPECT_EQ(test_support::strings((*colours)[5].as_array()),
            std::vector<std::string>{""})
      << "My Words.scel is not";
}

TEST_F(OpenPanelBrowserTest, ATypedPathIsOpenedByReturnOrEnteredWhenItIsAFolder) {
  struct Case {
    const char* what;
    std::string typed;  // then Return
    bool running;       // still running after
    std::string browsing_or_chosen;
    std::string message;
  };
  const std::string d = choices_.dir.string();
  const Case cases[] = {
      {"a name in the folder", "words.scel", false, d + "/words.scel", ""},
      {"a path below it", "sub/deep.scel", false, d + "/sub/deep.scel", ""},
      {"an absolute path", d + "/My Words.scel", false, d + "/My Words.scel", ""},
      {"a folder is entered", "sub", true, d + "/sub", ""},
      {"a link to a folder is entered where it leads", "sublink", true, d + "/sub", ""},
      {"a dimmed file is refused", "notes.txt", true, d,
       d + "/notes.txt is not of an allowed type (dict, scel)"},
      {"a missing one is refused", "gone.scel", true, d, "no such file or folder: " + d + "/gone.scel"},
  };
  for (const Case& c : cases) {
    ended_.clear();
    // Entering a folder in an earlier case moves the panel, so each case starts again from the
    // choices folder.
    panel_.set_directory(choices_.dir);
    ASSERT_TRUE(panel_.begin(recorder())) << c.what;
    // The typed text and Return go in one key command. "sublink" is entered at d/sub, the place it
    // leads.
    EXPECT_EQ(registry_.perform("key open-panel " + c.typed + "\r"), "ok") << c.what;
    EXPECT_EQ(panel_.is_running(), c.running) << c.what;
    if (c.running) {
      EXPECT_EQ(string_at(shows(), "browsing"), c.browsing_or_chosen) << c.what;
      EXPECT_EQ(string_at(shows(), "message"), c.message) << c.what;
      EXPECT_EQ(registry_.perform("key open-panel \x1b"), "ok") << c.what;
      run_until_ended();
      EXPECT_EQ(ended_, std::vector<int>{kPanelCancelReturn}) << c.what;
    } else {
      run_until_ended();
      EXPECT_EQ(ended_, std::vector<int>{kPanelOKReturn}) << c.what;
      EXPECT_EQ(panel_.filenames(), std::vector<std::string>{c.browsing_or_chosen}) << c.what;
    }
  }
  // This is the first case's line; it ends "by the keyboard", where registry answers end "by an
  // answer".
  EXPECT_EQ(logged.front(), "open panel \"Add a dictionary\" answered \"" + d +
                                "/words.scel\" by the keyboard");
}

TEST_F(OpenPanelBrowserTest, DoubleClicksEnterFoldersAndChooseFilesUpGoesBack) {
  ASSERT_TRUE(panel_.begin(recorder()));
  // A single click only names the entry in the path field; it chooses nothing.
  EXPECT_EQ(click_entry("notes.txt", false), "ok");
  EXPECT_EQ(panel_.find_view("path") ? dynamic_cast<TextField*>(panel_.find_view("path"))->text()
                                     : "",
            "notes.txt")
      << "a click names the entry in the field";
  // A double click on a dimmed file shows the same refusal an answer would get, and the run goes
  // on.
  EXPECT_EQ(click_entry("notes.txt", true), "ok");
  EXPECT_TRUE(panel_.is_running()) << "a dimmed file is not chosen";
  EXPECT_EQ(string_at(shows(), "message"),
            choices_.at("notes.txt") + " is not of an allowed type (dict, scel)");
  EXPECT_EQ(click_entry("sub", true), "ok");
  EXPECT_EQ(string_at(shows(), "browsing"), choices_.at("sub"));
  EXPECT_EQ(listed(), std::vector<std::string>{"deep.scel"});
  // "up" goes to the folder above the one browsed.
  EXPECT_EQ(registry_.perform("click open-panel up"), "ok");
  EXPECT_EQ(string_at(shows(), "browsing"), choices_.dir.string());
  EXPECT_EQ(click_entry("sub", true), "ok");
  EXPECT_EQ(click_entry("deep.scel", true), "ok");
  run_until_ended();
  EXPECT_EQ(ended_, std::vector<int>{kPanelOKReturn});
  EXPECT_EQ(panel_.filenames(), std::vector<std::string>{choices_.at("sub/deep.scel")});
  EXPECT_EQ(panel_.directory(), choices_.dir / "sub") << "remembered for the next run";
  EXPECT_EQ(logged.back(), "open panel \"Add a dictionary\" answered \"" +
                               choices_.at("sub/deep.scel") + "\" by a double click");

  // A folder of a type the panel takes is chosen by a double click; with nothing named, Open
  // chooses the folder shown when the panel takes folders.
  ended_.clear();
  // pack.dict is of an allowed type and folders may now be chosen, so its double click ends the
  // run.
  panel_.set_can_choose_directories(true);
  panel_.set_directory(choices_.dir);
  ASSERT_TRUE(panel_.begin(recorder()));
  EXPECT_EQ(click_entry("pack.dict", true), "ok");
  run_until_ended();
  EXPECT_EQ(panel_.filenames(), std::vector<std::string>{choices_.at("pack.dict")});
  ended_.clear();
  // With no types and no files, a double click on "plain" enters it; OK with nothing named then
  // chooses the browsed folder.
  panel_.set_allowed_file_types({});
  panel_.set_can_choose_files(false);
  panel_.set_directory(choices_.dir);
  ASSERT_TRUE(panel_.begin(recorder()));
  EXPECT_EQ(click_entry("plain", true), "ok") << "a plain folder is entered";
  EXPECT_EQ(string_at(shows(), "browsing"), choices_.at("plain"));
  EXPECT_EQ(registry_.perform("click open-panel ok"), "ok");
  run_until_ended();
  EXPECT_EQ(panel_.filenames(), std::vector<std::string>{choices_.at("plain")});
}

TEST_F(OpenPanelBrowserTest, ShiftAndControlClicksChooseSeveralOnlyWhereThePanelAllowsThem) {
  // One at a time: a held key makes a click choose just the entry clicked.
  ASSERT_TRUE(panel_.begin(recorder()));
  click_entry_holding("My Words.scel", 0);
  // Without multiple selection a modifier click acts as a plain click: the field shows just the
  // entry clicked.
  click_entry_holding("words.scel", kControlKeyMask);
  EXPECT_EQ(path_text(), "words.scel");
  click_entry_holding("My Words.scel", kShiftKeyMask);
  EXPECT_EQ(path_text(), "My Words.scel");
  EXPECT_EQ(registry_.perform("click open-panel cancel"), "ok");
  run_until_ended();

  ended_.clear();
  panel_.set_allows_multiple_selection(true);
  ASSERT_TRUE(panel_.begin(recorder()));
  // Shift takes the rows between, dimmed ones too, which Open then refuses as an answer.
  click_entry_holding("My Words.scel", 0);
  // Shift extends from the last plain click through every row between, dimmed ones included, and
  // the field quotes each name.
  click_entry_holding("notes.txt", kShiftKeyMask);
  EXPECT_EQ(path_text(), "\"My Words.scel\" \"noextension\" \"notes.txt\"");
  EXPECT_EQ(test_support::strings(test_support::array_at(
                test_support::described(*panel_.find_view("files")), "chosen")),
            (std::vector<std::string>{"My Words.scel", "noextension", "notes.txt"}));
  // OK checks every chosen entry and refuses at noextension, the first of no allowed type, so the
  // run goes on.
  EXPECT_EQ(registry_.perform("click open-panel ok"), "ok");
  EXPECT_TRUE(panel_.is_running());
  EXPECT_EQ(string_at(shows(), "message"),
            choices_.at("noextension") + " is not of an allowed type (dict, scel)");
  // Control adds an entry and takes one away; Return chooses what the field shows.
  click_entry_holding("My Words.scel", 0);
  // Control toggles an entry: Words.SCEL is added, words.scel is added, then Words.SCEL is taken
  // away, leaving two chosen.
  click_entry_holding("Words.SCEL", kControlKeyMask);
  click_entry_holding("words.scel", kControlKeyMask);
  click_entry_holding("Words.SCEL", kControlKeyMask);
  EXPECT_EQ(path_text(), "\"My Words.scel\" \"words.scel\"");
  // Both chosen rows are drawn as selected, the one taken away not.
  auto picture = panel_.render();
  ASSERT_TRUE(picture);
  const auto drawn_selected = [&](const std::string& name) {
    const std::optional<Point> at = entry_point(name);
    if (!at) return false;
    // Picture rows run top-down while window y runs up, hence height - 1 - y.
    const gfx::Pixel pixel = picture->pixel(static_cast<int>(at->x) - 100,
                                            picture->height() - 1 - static_cast<int>(at->y));
    // The selection's colour, give or take the rounding.
    return std::abs(pixel.red - 56) <= 2 && std::abs(pixel.green - 117) <= 2 &&
           std::abs(pixel.blue - 214) <= 2;
  };
  EXPECT_TRUE(drawn_selected("My Words.scel"));
  EXPECT_TRUE(drawn_selected("words.scel"));
  EXPECT_FALSE(drawn_selected("Words.SCEL"));
  // Return chooses what the field holds, in list order.
  EXPECT_EQ(registry_.perform("key open-panel \r"), "ok");
  run_until_ended();
  EXPECT_EQ(ended_, std::vector<int>{kPanelOKReturn});
  EXPECT_EQ(panel_.filenames(),
            (std::vector<std::string>{choices_.at("My Words.scel"), choices_.at("words.scel")}));
}

TEST_F(OpenPanelBrowserTest, HomeRelativePathsAreTyped) {
  // HOME points at the choices folder for this test only, so "~/sub/deep.scel" expands to its
  // sub/deep.scel.
  testing_support::ScopedEnv home("HOME", choices_.dir.string());
  ASSERT_TRUE(panel_.begin(recorder()));
  EXPECT_EQ(registry_.perform("key open-panel ~/sub/deep.scel\r"), "ok");
  run_until_ended();
  EXPECT_EQ(panel_.filenames(), std::vector<std::string>{choices_.at("sub/deep.scel")});
}

}  // namespace
}  // namespace platform::ui
