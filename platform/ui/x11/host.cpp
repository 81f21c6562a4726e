#include "platform/ui/x11/host.h"

#include <cairo.h>
#include <poll.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/ui/opaque_drawing.h"
#include "platform/ui/window.h"
#include "platform/ui/x11/shape_mask.h"

// Last: Xlib's macros (None, Bool, Status ...) must not meet the framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace platform::ui::x11 {
namespace {

// Xlib's default handler ends the program at a refused request; a window the window manager
// has not shown yet refuses the focus, which is no reason to end anything.
int report_x_error(Display* display, XErrorEvent* error) {
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "display host: X refused request %d: %s\n", error->request_code, text);
  return 0;
}

void set_atom_property(Display* display, ::Window id, Atom property, Atom value) {
  XChangeProperty(display, id, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&value), 1);
}

}  // namespace

std::unique_ptr<Host> Host::create(Display* display, RunLoop& loop) {
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  // The pictures are 32-bit pixels, red in bits 16-23: shown as they are on such a visual.
  if (DefaultDepth(display, screen) != 24 || visual->red_mask != 0xff0000 ||
      visual->green_mask != 0xff00 || visual->blue_mask != 0xff) {
    std::fprintf(stderr, "display host: the display's default visual is not 24-bit true "
                         "colour; windows are not shown on it\n");
    close_display(display);
    return nullptr;
  }
  return std::unique_ptr<Host>(new Host(display, loop));
}

Host::Host(Display* display, RunLoop& loop) : display_(display), loop_(loop) {
  XSetErrorHandler(report_x_error);
  watch_for_display_loss();
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);
  const Monitors monitors = query_monitors(display_);
  main_screen_ = monitors.rects.at(monitors.main);
  attach_input_method();
  source_ = loop_.add_fd(ConnectionNumber(display_), POLLIN, [this](short) { serve_events(); });
}

Host::~Host() {
  loop_.remove_fd(source_);
  loop_.cancel_timer(menu_grabs_.retry);
  // A lost display takes nothing more: its windows and input contexts went with it.
  if (lost_) {
    xim_->forget_display();
    return;
  }
  xim_.reset();
  for (auto& [window, shown] : shown_) {
    if (shown.pixmap != 0) XFreePixmap(display_, shown.pixmap);
    XDestroyWindow(display_, shown.id);
  }
  close_display(display_);
}

XId Host::atom(const char* name) { return XInternAtom(display_, name, False); }

void Host::window_written(Window& window, const gfx::Surface* picture) {
  if (lost_) return;
  auto found = shown_.find(&window);
  if (!window.is_visible()) {
    if (found != shown_.end()) hide(found->second);
    XFlush(display_);
    return;
  }
  // A state written alone says where the next picture goes; until it comes the window shows
  // what it showed.
  if (picture == nullptr) return;
  const WindowKind kind =
      window_kind(window.level(), window.style_mask(), window.is_sheet(), window.can_become_key());
  PixelRect rect = x_rect_for_frame(window.frame(), main_screen_);
  rect.width = picture->width();
  rect.height = picture->height();
  Shown& shown = found != shown_.end() ? found->second : create_window(window, kind, rect);
  apply_kind(window, shown, kind);
  apply_title_and_alpha(window, shown);
  apply_geometry(shown, rect, kind.resizable);
  upload(shown, *picture);
  const bool became_key = window.is_key() && !shown.key;
  shown.key = window.is_key();
  if (!shown.mapped) {
    // Windows above the user's float over them as they appear.
    if (kind.override_redirect) {
      XMapRaised(display_, shown.id);
    } else {
      XMapWindow(display_, shown.id);
    }
    shown.mapped = true;
  } else if (became_key && kind.takes_focus) {
    // A floating window that never takes the keyboard keeps its place in the stack: the status
    // bar made key at each activation stays below a panel shown after it.
    XRaiseWindow(display_, shown.id);
    focus_if_key(window, shown);
  }
  XFlush(display_);
  // Replies read while this ran may have queued events the descriptor no longer announces.
  serve_queued_later();
}

void Host::window_gone(Window& window) {
  auto found = shown_.find(&window);
  if (found == shown_.end()) return;
  by_id_.erase(found->second.id);
  if (lost_) {
    shown_.erase(found);
    return;
  }
  release_menu_grab(found->second);
  xim_->detach(found->second.id);
  if (found->second.pixmap != 0) XFreePixmap(display_, found->second.pixmap);
  XDestroyWindow(display_, found->second.id);
  shown_.erase(found);
  XFlush(display_);
}

Host::Shown& Host::create_window(Window& window, const WindowKind& kind, const PixelRect& rect) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = kind.override_redirect ? True : False;
  attributes.background_pixmap = None;  // painted from the picture, never cleared first
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                          StructureNotifyMask | PropertyChangeMask;
  const ::Window id = XCreateWindow(
      display_, root_, rect.x, rect.y, static_cast<unsigned>(rect.width),
      static_cast<unsigned>(rect.height), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
  // The input method's own events from the window too.
  if (const long extra = xim_->attach(id)) XSelectInput(display_, id, attributes.event_mask | extra);
  Atom delete_window = atom("WM_DELETE_WINDOW");
  XSetWMProtocols(display_, id, &delete_window, 1);
  XClassHint class_hint{};
  std::string program = window.program();
  class_hint.res_name = program.data();
  class_hint.res_class = program.data();
  XSetClassHint(display_, id, &class_hint);
  Shown& shown = shown_[&window];
  shown.id = id;
  shown.rect = rect;
  shown.title = "\x01";  // never a real title: the first write sets it
  shown.alpha = -1;
  by_id_[id] = &window;
  return shown;
}

void Host::apply_kind(Window& window, Shown& shown, const WindowKind& kind) {
  XId transient_for = 0;
  if (kind.transient && window.sheet_parent() != nullptr) {
    auto parent = shown_.find(window.sheet_parent());
    if (parent != shown_.end()) transient_for = parent->second.id;
  }
  if (shown.kind == kind && shown.transient_for == transient_for) return;
  if (shown.kind && shown.kind->override_redirect != kind.override_redirect) {
    // Read by X at the next map only.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = kind.override_redirect ? True : False;
    XChangeWindowAttributes(display_, shown.id, CWOverrideRedirect, &attributes);
    if (shown.mapped) {
      XUnmapWindow(display_, shown.id);
      shown.mapped = false;
    }
  }
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = kind.takes_focus ? True : False;
  XSetWMHints(display_, shown.id, &hints);
  set_atom_property(display_, shown.id, atom("_NET_WM_WINDOW_TYPE"),
                    atom(std::string(kind.type).c_str()));
  apply_decorations(shown, kind);
  if (transient_for != 0) {
    XSetTransientForHint(display_, shown.id, transient_for);
  } else {
    XDeleteProperty(display_, shown.id, XA_WM_TRANSIENT_FOR);
  }
  shown.kind = kind;
  shown.transient_for = transient_for;
}

void Host::apply_decorations(Shown& shown, const WindowKind& kind) {
  // The Motif hints every window manager reads: which decorations and actions the window has.
  constexpr long kFunctions = 1L << 0, kDecorations = 1L << 1;
  constexpr long kFunctionResize = 1L << 1, kFunctionMove = 1L << 2, kFunctionMinimize = 1L << 3,
                 kFunctionMaximize = 1L << 4, kFunctionClose = 1L << 5;
  constexpr long kDecorBorder = 1L << 1, kDecorResizeH = 1L << 2, kDecorTitle = 1L << 3,
                 kDecorMenu = 1L << 4, kDecorMinimize = 1L << 5, kDecorMaximize = 1L << 6;
  long motif[5] = {kFunctions | kDecorations, kFunctionMove, 0, 0, 0};
  if (kind.titled) motif[2] = kDecorBorder | kDecorTitle | kDecorMenu;
  if (kind.resizable) {
    motif[1] |= kFunctionResize | kFunctionMaximize;
    motif[2] |= kDecorResizeH | kDecorMaximize;
  }
  if (kind.minimizable) {
    motif[1] |= kFunctionMinimize;
    motif[2] |= kDecorMinimize;
  }
  if (kind.closable) motif[1] |= kFunctionClose;
  const Atom motif_hints = atom("_MOTIF_WM_HINTS");
  XChangeProperty(display_, shown.id, motif_hints, motif_hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(motif), 5);
  // A dialog that holds its window (or the program) is modal; the manager reads the state at
  // the map, and the window is mapped after its kind is known.
  if (kind.modal) {
    set_atom_property(display_, shown.id, atom("_NET_WM_STATE"), atom("_NET_WM_STATE_MODAL"));
  } else {
    XDeleteProperty(display_, shown.id, atom("_NET_WM_STATE"));
  }
}

void Host::apply_title_and_alpha(const Window& window, Shown& shown) {
  if (window.title() != shown.title) {
    shown.title = window.title();
    XStoreName(display_, shown.id, shown.title.c_str());
    XChangeProperty(display_, shown.id, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(shown.title.data()),
                    static_cast<int>(shown.title.size()));
  }
  if (window.alpha() != shown.alpha) {
    shown.alpha = window.alpha();
    // A compositing manager fades the window by it; without one it is drawn opaque.
    if (shown.alpha >= 1) {
      XDeleteProperty(display_, shown.id, atom("_NET_WM_WINDOW_OPACITY"));
    } else {
      unsigned long opacity = static_cast<unsigned long>(std::lround(shown.alpha * 0xffffffffu));
      XChangeProperty(display_, shown.id, atom("_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, 32,
                      PropModeReplace, reinterpret_cast<unsigned char*>(&opacity), 1);
    }
  }
}

void Host::apply_geometry(Shown& shown, const PixelRect& rect, bool resizable) {
  const bool first = shown.pixmap == 0;
  if (!first && rect == shown.rect) return;
  // Where the program put it, the window manager's placement notwithstanding.
  // Static gravity: the window manager puts its frame around the window where it stands, and
  // reports the window's own position after a move, so a frame never shifts the window.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | USSize | PSize | PWinGravity;
  hints.win_gravity = StaticGravity;
  hints.x = rect.x;
  hints.y = rect.y;
  hints.width = rect.width;
  hints.height = rect.height;
  if (!resizable) {
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = hints.max_width = rect.width;
    hints.min_height = hints.max_height = rect.height;
  }
  XSetWMNormalHints(display_, shown.id, &hints);
  XMoveResizeWindow(display_, shown.id, rect.x, rect.y, static_cast<unsigned>(rect.width),
                    static_cast<unsigned>(rect.height));
  if (!first && (rect.width != shown.rect.width || rect.height != shown.rect.height)) {
    XFreePixmap(display_, shown.pixmap);
    shown.pixmap = 0;
  }
  shown.rect = rect;
}

void Host::upload(Shown& shown, const gfx::Surface& picture) {
  const int width = picture.width();
  const int height = picture.height();
  if (shown.pixmap == 0) {
    shown.pixmap = XCreatePixmap(display_, shown.id, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height),
                                 static_cast<unsigned>(DefaultDepth(display_, screen_)));
  }
  cairo_surface_flush(picture.cairo());
  // The picture's own pixels, premultiplied: what shows through a transparent pixel without a
  // compositor is black, as on any desktop that cannot blend.
  XImage* image = XCreateImage(
      display_, DefaultVisual(display_, screen_),
      static_cast<unsigned>(DefaultDepth(display_, screen_)), ZPixmap, 0,
      reinterpret_cast<char*>(cairo_image_surface_get_data(picture.cairo())),
      static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
      cairo_image_surface_get_stride(picture.cairo()));
  if (image == nullptr) return;
  // Cairo's pixels are native 32-bit words; Xlib swaps them for a server of the other order.
  const std::uint32_t probe = 1;
  image->byte_order = *reinterpret_cast<const unsigned char*>(&probe) == 1 ? LSBFirst : MSBFirst;
  GC gc = DefaultGC(display_, screen_);
  XPutImage(display_, shown.pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  image->data = nullptr;  // the surface's, not Xlib's to free
  XDestroyImage(image);
  apply_shape(shown, picture);
  if (shown.mapped) {
    XCopyArea(display_, shown.pixmap, shown.id, gc, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height), 0, 0);
  }
}

void Host::apply_shape(Shown& shown, const gfx::Surface& picture) {
  std::vector<std::uint8_t> mask;
  if (opaque_drawing()) mask = shape_mask(picture);
  if (mask.empty()) {
    if (shown.shaped) XShapeCombineMask(display_, shown.id, ShapeBounding, 0, 0, None, ShapeSet);
    shown.shaped = false;
    return;
  }
  Pixmap bitmap = XCreateBitmapFromData(display_, shown.id, reinterpret_cast<const char*>(mask.data()),
                                        static_cast<unsigned>(picture.width()),
                                        static_cast<unsigned>(picture.height()));
  if (bitmap == 0) return;
  XShapeCombineMask(display_, shown.id, ShapeBounding, 0, 0, bitmap, ShapeSet);
  XFreePixmap(display_, bitmap);
  shown.shaped = true;
}

void Host::hide(Shown& shown) {
  if (!shown.mapped) return;
  release_menu_grab(shown);
  withdraw(shown);
  shown.mapped = false;
  shown.key = false;
}

void Host::withdraw(const Shown& shown) {
  if (shown.kind && shown.kind->override_redirect) {
    XUnmapWindow(display_, shown.id);
    return;
  }
  // Told to the window manager too: a window hidden before the manager has shown it would
  // otherwise be shown by the manager after all.
  XWithdrawWindow(display_, shown.id, screen_);
}

void Host::focus_if_key(const Window& window, const Shown& shown) {
  if (!window.is_key() || !shown.kind || !shown.kind->takes_focus) return;
  XSetInputFocus(display_, shown.id, RevertToParent, CurrentTime);
}

}  // namespace platform::ui::x11
