/*
 * Each mode setter writes one field of the conversation, sets the matching check mark in the input
 * menu and refreshes the status, which is read back from those marks. English mode also keeps the
 * punctuation width in `sflag` on entry and gives it back on leaving.
 */
#include "IMKKEP/engine/KEPInputModes.h"

#include "CoreSource/record/conversation.h"
#include "IMKKEP/companions/KEPMessageReceive.h"

namespace imkkep {

namespace {

// A mode that is one field of the conversation and one check mark, shown in the status.
int set_shown_mode(ime_conversation_t* conversation, std::int32_t ime_conversation_t::*field,
                   int tag, int on) {
  // With no conversation the check mark and status still change, so the menu follows the call even
  // when nothing is being composed.
  if (conversation != nullptr) conversation->*field = on == 1 ? 1 : 0;
  KEPSetMenuItemOn(tag, on == 1);
  KEPUpdateStatus();
  return 0;
}

}  // namespace

int KEPSetFullPunctMode(ime_conversation_t* conversation, int on) {
  return set_shown_mode(conversation, &ime_conversation_t::full_width_punct, kMenuFullPunct, on);
}

int KEPSetFullCharMode(ime_conversation_t* conversation, int on) {
  return set_shown_mode(conversation, &ime_conversation_t::full_width_char, kMenuFullWidthRoman,
                        on);
}

int KEPSetEnglishMode(ime_conversation_t* conversation, int on) {
  if (conversation == nullptr) return 0;
  if (on == 1) {
    conversation->roman_mode = 1;
    // Saved before the width is halved: entering from full-width punctuation stores 1, and leaving
    // at 229 switches full-width back on.
    conversation->sflag = static_cast<std::uint32_t>(conversation->full_width_punct);
    KEPSetFullPunctMode(conversation, 0);
  } else {
    conversation->roman_mode = 0;
    KEPSetFullPunctMode(conversation, conversation->sflag != 0 ? 1 : 0);
  }
  KEPSetMenuItemOn(kMenuRoman, on == 1);
  KEPUpdateStatus();
  return 0;
}

int KEPSetEnglishMode2(ime_conversation_t* conversation, int on) {
  return set_shown_mode(conversation, &ime_conversation_t::roman_mode, kMenuRoman, on);
}

int KEPSetHZSpace(ime_conversation_t* conversation) {
  if (conversation == nullptr) return 0;
  // The mark is set from the value before the toggle: an old 0 means the space is about to become
  // full-width, so the mark goes on.
  KEPSetMenuItemOn(kMenuFullWidthSpace, conversation->full_width_space == 0);
  conversation->full_width_space = conversation->full_width_space == 0 ? 1 : 0;
  return 0;
}

int KEPSwitchSimplTrad(ime_conversation_t* conversation) {
  if (conversation == nullptr) return 0;
  // XOR flips only the traditional bit; a second call gives the original mode back.
  conversation->mode ^= IME_MODE_TRADITIONAL;
  KEPSetMenuItemOn(kMenuTradOutput, (conversation->mode & IME_MODE_TRADITIONAL) != 0);
  KEPUpdateStatus();
  return 0;
}

}  // namespace imkkep
