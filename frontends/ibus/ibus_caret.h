// The caret IBus reports for a context, turned into the caret the session places its candidate
// window by (below the caret's rectangle).
#pragma once

#include <ibus.h>

namespace kep_ibus {

// A rectangle in the screen's pixels, y downwards, as IBus reports the caret.
struct Caret {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Caret&, const Caret&) = default;
};

// How far below a client's caret the candidate window goes when IBus's panel draws the client's
// marked text there: the panel's box at its default font (one line of text and its frame, 25
// pixels) and the candidate window's own margin above its face.
inline constexpr int kPanelPreeditHeight = 36;

// The caret the session gets. A client that shows its marked text itself keeps the caret it
// reported. One that does not (an X client through IBus's XIM server, in its default style,
// reports the point under its cursor) has the marked text drawn by IBus's panel in a box
// standing at the caret's bottom: the caret reaches over that box, so that the candidate window
// stands below the pinyin being typed instead of over it.
Caret session_caret(const Caret& reported, guint client_capabilities);

}  // namespace kep_ibus
