/*
 * Checks how a file drop sent to a window reaches a view. The registry's "drop" command names a
 * window, a point and escaped paths. The deepest view under the point that takes drops gets the
 * paths at that point in its own coordinates, and its answer becomes the command's reply. DropView
 * writes each delivery to a shared log, so a test sees which view was asked and where. Skins
 * builds the nested views afresh for each case.
 */
#include "platform/ui/file_drop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/view.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// A view that takes dropped files (or refuses them with a reason), logging each drop as
// "<name> <x>,<y> <paths...>".
class DropView : public View, public FileDropTarget {
 public:
  DropView(std::string name, Rect frame, std::vector<std::string>& log)
      : View(frame), name_(std::move(name)), log_(log) {}
  bool accepting = true;
  // Returned from every drop. Empty means the drop is taken and the registry replies "ok";
  // otherwise the sender gets "error: " followed by this text.
  std::string refusal;

  bool accepts_file_drop() const override { return accepting; }
  std::string perform_file_drop(const Paths& paths, Point location) override {
    // The location is already in this view's own coordinates. It is cut to int so the log reads
    // "20,10".
    std::string line = name_ + " " + std::to_string(static_cast<int>(location.x)) + "," +
                       std::to_string(static_cast<int>(location.y));
    for (const std::string& path : paths) line += " " + path;
    log_.push_back(line);
    return refusal;
  }

 private:
  std::string name_;
  // This is a reference to the fixture's vector, so that vector must outlive every drop performed
  // on this view.
  std::vector<std::string>& log_;
};

// Window "skins" 300x200: the drop area "list" at (10,10) 200x150 holds a plain view at
// (20,20) 50x50 and a drop view "cell" at (100,20) 50x50; nothing takes drops outside "list".
struct Skins {
  test_support::RenderDir render;
  WindowRegistry registry;
  Window window{"TestProgram", "skins", Rect{0, 0, 300, 200}};
  std::vector<std::string> log;
  DropView* list = nullptr;
  DropView* cell = nullptr;

  Skins() {
    registry.add(window);
    window.set_content_view(std::make_unique<View>());
    // add_subview returns a reference to the view the window now owns, so these raw pointers last
    // as long as the window.
    list = &window.content_view()->add_subview(
        std::make_unique<DropView>("list", Rect{10, 10, 200, 150}, log));
    // A plain View takes no drops, so a drop on it goes on to "list": window point (40,40) is
    // (30,30) in "list".
    list->add_subview(std::make_unique<View>(Rect{20, 20, 50, 50}));
    cell = &list->add_subview(std::make_unique<DropView>("cell", Rect{100, 20, 50, 50}, log));
  }
};

TEST(FileDropTest, TheDeepestViewThatTakesDropsGetsThePathsAtItsOwnPoint) {
  struct Case {
    const char* what;
    std::string command;
    bool cell_accepting;
    std::string reply;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"on the drop view itself", "drop skins 130 40 /tmp/a.ssf /tmp/b.ssf", true, "ok",
       {"cell 20,10 /tmp/a.ssf /tmp/b.ssf"}},
      {"on a plain view: its superview takes it", "drop skins 40 40 /tmp/My\\ Skin.ssf", true,
       "ok", {"list 30,30 /tmp/My Skin.ssf"}},
      {"on a view not accepting now: the one around it", "drop skins 130 40 /tmp/a.ssf", false,
       "ok", {"list 120,30 /tmp/a.ssf"}},
      {"outside every drop view", "drop skins 250 180 /tmp/a.ssf", true,
       "error: no view at 250,180 of \"skins\" takes dropped files", {}},
      {"a relative path", "drop skins 130 40 a.ssf", true,
       "error: a dropped path is not absolute: \"a.ssf\"", {}},
      {"no such window", "drop other 130 40 /tmp/a.ssf", true, "error: no window \"other\"", {}},
  };
  for (const Case& c : cases) {
    Skins skins;
    // Set before each drop. When it is false, point (130,40) passes "cell" by and lands on "list"
    // at (130-10, 40-10) = (120,30).
    skins.cell->accepting = c.cell_accepting;
    // A relative path or an unknown window is refused before any view is asked, which is why those
    // cases expect an empty log.
    EXPECT_EQ(skins.registry.perform(c.command), c.reply) << c.what;
    EXPECT_EQ(skins.log, c.log) << c.what;
  }
}

TEST(FileDropTest, AViewsRefusalIsToldToTheSender) {
  Skins skins;
  skins.cell->refusal = "not a skin archive: /tmp/a.txt";
  EXPECT_EQ(skins.registry.perform("drop skins 130 40 /tmp/a.txt"),
            "error: not a skin archive: /tmp/a.txt");
  // The refusal is not passed on to "list": the search stops at the first view that accepts,
  // whatever it answers.
  EXPECT_EQ(skins.log, std::vector<std::string>{"cell 20,10 /tmp/a.txt"})
      << "the refusing view is the only one asked";

  Window bare{"TestProgram", "bare", Rect{0, 0, 100, 100}};
  // drop_files returns the bare reason; the "error: " seen in the other replies comes from the
  // registry's command.
  EXPECT_EQ(drop_files(bare, Point{10, 10}, {"/tmp/a.ssf"}),
            "no view at 10,10 of \"bare\" takes dropped files")
      << "a window without views";
}

}  // namespace
}  // namespace platform::ui
