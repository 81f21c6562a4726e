/*
 * Lengthens the caret downward over the panel's marked-text box when the client doesn't draw that
 * text.
 */
#include "ibus_caret.h"

namespace kep_ibus {

Caret session_caret(const Caret& reported, guint client_capabilities) {
  if ((client_capabilities & IBUS_CAP_PREEDIT_TEXT) != 0) return reported;
  Caret caret = reported;
  // y stays fixed, so a height of 20 becomes 56.
  caret.height += kPanelPreeditHeight;
  return caret;
}

}  // namespace kep_ibus
