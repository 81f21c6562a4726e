// The user's input method for the windows' own text, through XIM (the X road IBus with --xim and
// fcitx5's xim addon serve; XMODIFIERS names the server): one input context per X window, told
// of the focus and of where the caret is, shown every event first (it may take key presses to
// compose), and asked what a key press types: the key's own characters, or the text the input
// method commits. Where no server answers, key presses type what their keysyms say. Internal to
// platform/ui/x11; no X header leaks out of it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct _XDisplay;
union _XEvent;
struct _XIM;
struct _XIC;

namespace platform::ui::x11 {

class XimContext {
 public:
  // Opens the display's input method, making the character type UTF-8 when it is not (the
  // text an input method commits comes in the locale's encoding). None when no server answers.
  explicit XimContext(_XDisplay* display);
  ~XimContext();
  XimContext(const XimContext&) = delete;
  XimContext& operator=(const XimContext&) = delete;

  bool has_input_method() const { return im_ != nullptr; }
  // The display went away: its input method and contexts are dropped without a word to it.
  void forget_display();
  // An input context for the X window `id`; the events the input method needs from it, to add
  // to the window's event mask (0 without one).
  long attach(unsigned long id);
  void detach(unsigned long id);
  void focus(unsigned long id, bool in);
  // Whether the input method took the event: it is not the window's then.
  bool filter(_XEvent& event);
  // What a key press types through its window's context: the keysym, and the text (UTF-8) the
  // input method commits or the key types; empty for none.
  struct Typed {
    std::uint32_t keysym = 0;
    std::string text;
  };
  Typed lookup(_XEvent& event);
  // The caret of the window's text, in its pixels from the top left, in every input style: the
  // input method's candidates stand under it.
  void set_spot(unsigned long id, int x, int y);
  // Told of the text the input method composes in a window ("" once it is committed or
  // dropped), where it lets the window show it (the preedit callbacks style).
  using MarkedHandler = std::function<void(unsigned long id, const std::string& marked)>;
  void set_marked_handler(MarkedHandler handler) { on_marked_ = std::move(handler); }

 private:
  struct Context {
    _XIC* ic = nullptr;
    unsigned long id = 0;
    XimContext* owner = nullptr;
    std::u32string composing;
    // As last told to the server.
    std::optional<std::pair<int, int>> spot;
  };
  static int preedit_start(_XIC*, char* client, char*);
  static void preedit_done(_XIC*, char* client, char*);
  static void preedit_draw(_XIC*, char* client, char* call);
  static void preedit_caret(_XIC*, char*, char*) {}
  void tell_marked(const Context& context);

  _XDisplay* display_;
  _XIM* im_ = nullptr;
  long style_ = 0;
  std::map<unsigned long, std::unique_ptr<Context>> contexts_;
  MarkedHandler on_marked_;
};

// The UTF-8 of the character a keysym names: Latin-1 keysyms and Unicode keysyms
// (0x01000000 + code point); "" for others.
std::string keysym_text(std::uint32_t keysym);

}  // namespace platform::ui::x11
