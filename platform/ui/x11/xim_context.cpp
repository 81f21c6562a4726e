/*
 * Ties the program's windows to an X input method. The constructor settles a UTF-8 locale, opens
 * the IM and picks a preedit style. attach then makes one input context per window id, owned in
 * contexts_, whose preedit callbacks keep that window's composition and report it through
 * on_marked_ as marked text. Key events pass through filter first and, when not consumed, through
 * lookup, which yields the keysym and committed UTF-8 text; keysym_text supplies text for windows
 * with no context.
 */
#include "platform/ui/x11/xim_context.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/text.h"

// Last: Xlib's macros must not meet the framework's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::ui::x11 {
namespace {

bool utf8_ctype() {
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (ctype == nullptr) return false;
  std::string name(ctype);
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

// Decodes UTF-8 by the lead byte's sequence length, where a length of 0 counts as 1 and the lead
// passes through as its own value. A sequence cut short by the end of the text keeps only the bits
// it has.
std::u32string decoded(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int extra = static_cast<int>(std::max<std::size_t>(1, platform::text::utf8_sequence_length(lead))) - 1;
    // The mask keeps the lead's payload bits: for a 3-byte lead (extra 2), 0x3f >> 2 = 0x0f keeps
    // its low four bits.
    char32_t c = extra == 0 ? lead : lead & (0x3f >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    }
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

// Latin-1 keysyms are their own code points, and Unicode keysyms are 0x01000000 plus the code
// point, here from 0x20 up to 0x10ffff; for example, 0x1000041 gives "A". Every other keysym types
// nothing.
std::string keysym_text(std::uint32_t keysym) {
  std::string text;
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
    platform::text::append_utf8(text, keysym);
  } else if (keysym >= 0x01000000 + 0x20 && keysym <= 0x0110ffff) {
    const char32_t code = keysym - 0x01000000;
    // DEL, the 0x80 to 0x9f controls and surrogate values type nothing.
    if (code != 0x7f && (code < 0x80 || code >= 0xa0) && (code < 0xd800 || code > 0xdfff)) {
      platform::text::append_utf8(text, code);
    }
  }
  return text;
}

// The locale is made UTF-8 before the IM opens: the current locale if it already is UTF-8, else
// the environment's, else C.UTF-8.
XimContext::XimContext(Display* display) : display_(display) {
  // Committed text comes in the locale's encoding: UTF-8 keeps every character.
  if (!utf8_ctype()) {
    if (std::setlocale(LC_CTYPE, "") == nullptr || !utf8_ctype()) {
      std::setlocale(LC_CTYPE, "C.UTF-8");
    }
  }
  if (!XSupportsLocale()) return;
  // XMODIFIERS ("@im=ibus") names the server.
  XSetLocaleModifiers("");
  im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  if (im_ == nullptr) {
    XSetLocaleModifiers("@im=none");
    im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  }
  if (im_ == nullptr) return;
  XIMStyles* styles = nullptr;
  // Without the list of supported styles no style can be chosen, so the IM is closed and im_ left
  // null; attach and filter then do nothing.
  if (XGetIMValues(im_, XNQueryInputStyle, &styles, nullptr) != nullptr || styles == nullptr) {
    XCloseIM(im_);
    im_ = nullptr;
    return;
  }
  // The composition shown in the window where the server offers it, else over the spot (the
  // candidates follow the caret), else in the server's own window.
  for (const long wanted : {XIMPreeditCallbacks | XIMStatusNothing,
                            XIMPreeditPosition | XIMStatusNothing,
                            XIMPreeditNothing | XIMStatusNothing}) {
    for (unsigned short i = 0; i < styles->count_styles && style_ == 0; ++i) {
      if (static_cast<long>(styles->supported_styles[i]) == wanted) style_ = wanted;
    }
    if (style_ != 0) break;
  }
  XFree(styles);
  if (style_ == 0) {
    XCloseIM(im_);
    im_ = nullptr;
  }
}

// Used once the connection is gone, this drops the contexts and the IM without calling XDestroyIC
// or XCloseIM, so the destructor has nothing left to destroy or close.
void XimContext::forget_display() {
  contexts_.clear();
  im_ = nullptr;
}

XimContext::~XimContext() {
  for (auto& [id, context] : contexts_) XDestroyIC(context->ic);
  if (im_ != nullptr) XCloseIM(im_);
}

int XimContext::preedit_start(XIC, char* client, char*) {
  reinterpret_cast<Context*>(client)->composing.clear();
  return -1;  // no limit to the composition's length
}

// Sending an empty composition through tell_marked tells the window that its marked text is gone.
void XimContext::preedit_done(XIC, char* client, char*) {
  auto* context = reinterpret_cast<Context*>(client);
  context->composing.clear();
  context->owner->tell_marked(*context);
}

// Replaces chg_length characters at chg_first with the new text, both clamped into the
// composition. For "abc", first 1 and length 5 replace "bc"; a null text only deletes.
void XimContext::preedit_draw(XIC, char* client, char* call) {
  auto* context = reinterpret_cast<Context*>(client);
  const auto* draw = reinterpret_cast<XIMPreeditDrawCallbackStruct*>(call);
  std::u32string& composing = context->composing;
  const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, draw->chg_first)), composing.size());
  const std::size_t length =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(0, draw->chg_length)), composing.size() - first);
  std::u32string replacement;
  if (draw->text != nullptr && draw->text->string.multi_byte != nullptr) {
    if (draw->text->encoding_is_wchar) {
      for (unsigned short i = 0; i < draw->text->length; ++i) {
        replacement += static_cast<char32_t>(draw->text->string.wide_char[i]);
      }
    } else {
      // The locale's encoding, UTF-8 (see the constructor).
      replacement = decoded(draw->text->string.multi_byte);
    }
  }
  composing.replace(first, length, replacement);
  context->owner->tell_marked(*context);
}

// Does nothing without a callback; otherwise the composition goes out as UTF-8 with its window's
// id.
void XimContext::tell_marked(const Context& context) {
  if (!on_marked_) return;
  std::string marked;
  for (const char32_t c : context.composing) platform::text::append_utf8(marked, c);
  on_marked_(context.id, marked);
}

// Returns the event mask the new context wants filtered. It returns 0 when there is no IM, when
// the id is already attached, or when the IM refuses the context.
long XimContext::attach(unsigned long id) {
  if (im_ == nullptr || contexts_.count(id) != 0) return 0;
  auto context = std::make_unique<Context>();
  context->id = id;
  context->owner = this;
  // Each callback gets the Context's address as client data, and the unique_ptr keeps that address
  // stable while the map entry lives.
  char* client = reinterpret_cast<char*>(context.get());
  XIMCallback start{client, reinterpret_cast<XIMProc>(&XimContext::preedit_start)};
  XIMCallback done{client, reinterpret_cast<XIMProc>(&XimContext::preedit_done)};
  XIMCallback draw{client, reinterpret_cast<XIMProc>(&XimContext::preedit_draw)};
  XIMCallback caret{client, reinterpret_cast<XIMProc>(&XimContext::preedit_caret)};
  XPoint spot{0, 0};
  XVaNestedList preedit = nullptr;
  if ((style_ & XIMPreeditCallbacks) != 0) {
    preedit = XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                  XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret,
                                  nullptr);
  } else if ((style_ & XIMPreeditPosition) != 0) {
    preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
  }
  if (preedit != nullptr) {
    context->ic = XCreateIC(im_, XNInputStyle, style_, XNClientWindow, id, XNFocusWindow, id,
                            XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
  } else {
    context->ic = XCreateIC(im_, XNInputStyle, style_, XNClientWindow, id, XNFocusWindow, id,
                            nullptr);
  }
  if (context->ic == nullptr) return 0;
  long mask = 0;
  XGetICValues(context->ic, XNFilterEvents, &mask, nullptr);
  contexts_[id] = std::move(context);
  return mask;
}

void XimContext::detach(unsigned long id) {
  auto found = contexts_.find(id);
  if (found == contexts_.end()) return;
  // The IC is destroyed before its Context because the IC's callbacks carry the Context's address.
  XDestroyIC(found->second->ic);
  contexts_.erase(found);
}

void XimContext::focus(unsigned long id, bool in) {
  auto found = contexts_.find(id);
  if (found == contexts_.end()) return;
  if (in) {
    XSetICFocus(found->second->ic);
  } else {
    XUnsetICFocus(found->second->ic);
  }
}

// True means the IM consumed the event, so the caller must not handle it.
bool XimContext::filter(XEvent& event) {
  return im_ != nullptr && XFilterEvent(&event, None) == True;
}

XimContext::Typed XimContext::lookup(XEvent& event) {
  Typed typed;
  KeySym keysym = NoSymbol;
  auto found = contexts_.find(event.xkey.window);
  // For key releases and for windows without a context, the keysym comes from XLookupString and
  // the text from keysym_text.
  if (found == contexts_.end() || event.type != KeyPress) {
    char ignored[16];
    XLookupString(&event.xkey, ignored, sizeof ignored, &keysym, nullptr);
    typed.keysym = static_cast<std::uint32_t>(keysym);
    typed.text = keysym_text(typed.keysym);
    return typed;
  }
  std::vector<char> buffer(64);
  Status status = 0;
  int length = Xutf8LookupString(found->second->ic, &event.xkey, buffer.data(),
                                 static_cast<int>(buffer.size()), &keysym, &status);
  // On overflow, the returned length is the size needed, so the buffer grows by one more byte and
  // the lookup repeats.
  if (status == XBufferOverflow) {
    buffer.resize(static_cast<std::size_t>(length) + 1);
    length = Xutf8LookupString(found->second->ic, &event.xkey, buffer.data(),
                               static_cast<int>(buffer.size()), &keysym, &status);
  }
  // With any other status, the keysym and text keep Typed's defaults.
  if (status == XLookupKeySym || status == XLookupBoth) typed.keysym = static_cast<std::uint32_t>(keysym);
  if ((status == XLookupChars || status == XLookupBoth) && length > 0) {
    typed.text.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  return typed;
}

void XimContext::set_spot(unsigned long id, int x, int y) {
  auto found = contexts_.find(id);
  if (found == contexts_.end()) return;
  Context& context = *found->second;
  // Each change is a round trip to the server: only a moved caret is told.
  if (context.spot && context.spot->first == x && context.spot->second == y) return;
  context.spot = std::pair{x, y};
  // Told in every style: a server that draws the composition itself places its candidates
  // under the spot just as one that draws it over the spot does.
  XPoint spot{static_cast<short>(x), static_cast<short>(y)};
  XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
  XSetICValues(context.ic, XNPreeditAttributes, preedit, nullptr);
  XFree(preedit);
}

}  // namespace platform::ui::x11
