// ime_convs_edit_keys: the key editing switch of the pinyin schemes.
#include "match/convs_editor.h"

#include "match/imeconvs1.h"
#include "match/imeconvs2.h"

namespace {

// True only for printable ASCII, space (32) through tilde (126); anything else here is a control
// or special key.
bool is_printable(int key) { return key >= 32 && key <= 126; }

// Left first checks whether the cursor sits exactly at the end of the chosen part. If so, it takes
// the last chosen segment back instead of moving. Example for plain Left with "ni'hao", cursor 6,
// split, rpy[pynum] "hao": inbuf[5] is no separator, the step is 3, and the cursor lands on 3.
int move_left(ime_conversation_t* c, int key, const ime_key_editor_t& editor) {
  const int span = editor.chosen_key_span(c);
  if (c->nseg > 0 && c->curpos == span) {
    editor.unchoose_last_segment(c);
    return 0;
  }
  if (c->curpos > 0) {
    int cursor = c->curpos;
    if (key == IME_KEY_OPTION_LEFT) {
      --cursor;
    } else {
      // A "'" just before the cursor is stepped over first, so the syllable step counts letters
      // only.
      if (c->inbuf[cursor - 1] == '\'') --cursor;
      const int step = ime_convs_is_split(c) ? editor.left_step(c, c->pynum) : 1;
      // Clamped at 0 so a step longer than the keys left cannot go negative.
      cursor = cursor > step ? cursor - step : 0;
    }
    ime_convs_set_cursor(c, cursor);
    // Landing exactly on the chosen part leaves nothing to split. The D-mode position and the
    // hanzi cache are cleared and the keys are marked unsplit, with no re-split.
    if (c->nseg > 0 && c->curpos == span) {
      c->dpos = IME_NO_DPOS;
      ime_forget_hanzi_cache();
      c->pynum = IME_PY_NOT_SPLIT;
      return IME_PUSH_NOTHING_LEFT;
    }
  }
  return editor.split_keys(c, false);
}

// An emptied input skips the scheme's hook and the re-split and reports IME_PUSH_NOTHING_LEFT.
// Otherwise the hook runs before the split, so its changes to pyoff and D-mode are seen by the
// split.
int delete_key(ime_conversation_t* c, int key, const ime_key_editor_t& editor) {
  ime_convs_delete_by_key(c, key);
  if (c->inoff == 0) {
    c->dpos = IME_NO_DPOS;
    ime_forget_hanzi_cache();
    return IME_PUSH_NOTHING_LEFT;
  }
  if (editor.after_delete != nullptr) editor.after_delete(c);
  return editor.split_keys(c, false);
}

}  // namespace

// Option-Up jumps to the chosen span without re-splitting. Retry splits all keys and moves the
// cursor to the end. Keys with no case fall through to typing, where a non-printable key is
// refused with -1.
int ime_convs_edit_keys(ime_conversation_t* c, int key, const ime_key_editor_t& editor) {
  switch (key) {
    case IME_KEY_LEFT:
    case IME_KEY_OPTION_LEFT:
      return move_left(c, key, editor);
    case IME_KEY_OPTION_UP:
      ime_convs_set_cursor(c, editor.chosen_key_span(c));
      c->pynum = IME_PY_NOT_SPLIT;
      return IME_PUSH_NOTHING_LEFT;
    case IME_KEY_RIGHT:
    case IME_KEY_OPTION_DOWN:
      ime_convs_move_cursor(c, key, 0);
      return editor.split_keys(c, false);
    case IME_KEY_BACKSPACE:
    case IME_KEY_DELETE:
      return delete_key(c, key, editor);
    case IME_KEY_SUGGEST:
      if (!editor.splits_on_suggest) return -1;
      return editor.split_keys(c, false);
    case IME_KEY_RETRY:
      return editor.split_keys(c, true);
    default:
      break;
  }
  if (!ime_convs_type_key(c, key)) return -1;
  return editor.split_keys(c, false);
}

bool ime_convs_move_cursor(ime_conversation_t* c, int key, int first) {
  switch (key) {
    case IME_KEY_LEFT:
    case IME_KEY_OPTION_LEFT:
      // Left and Option-Up report true even when the cursor already sits at `first`, so the key
      // counts as handled.
      if (c->curpos > first) ime_convs_set_cursor(c, c->curpos - 1);
      return true;
    case IME_KEY_OPTION_UP:
      if (c->curpos > first) ime_convs_set_cursor(c, first);
      return true;
    case IME_KEY_RIGHT:
      ime_convs_set_cursor(c, c->curpos + 1);
      return true;
    case IME_KEY_OPTION_DOWN:
      ime_convs_set_cursor(c, c->inoff);
      return true;
    default:
      return false;
  }
}

bool ime_convs_type_key(ime_conversation_t* c, int key) {
  // Mapping IME_KEY_COMMIT_RAW to '.' lets it pass the printable check below as an ordinary
  // character.
  const int typed = key == IME_KEY_COMMIT_RAW ? '.' : key;
  if (!is_printable(typed)) return false;
  // A second "'" is swallowed yet still returns true, so the caller re-splits as after any typed
  // key.
  const bool second_separator =
      typed == '\'' && c->curpos > 0 && c->inbuf[c->curpos - 1] == '\'';
  if (!second_separator) ime_convs_insert_key(c, static_cast<char>(typed));  // refused at 256
  return true;
}

// Each of the first pyoff syllables adds its key count and one more for a following "'". For
// "ni'hao" with pyoff 1 and 2 keys for "ni", the position becomes 2, then 3 after the separator.
// The result is clamped to inoff, itself capped at IME_MAX_KEYS.
int ime_convs_key_span(const ime_conversation_t* c,
                       int (*syllable_keys)(const ime_conversation_t* conversation, int i)) {
  if (c == nullptr) return 0;
  int position = 0;
  const int inoff = c->inoff < IME_MAX_KEYS ? c->inoff : IME_MAX_KEYS;
  for (int i = 0; i < c->pyoff && i < IME_MAX_SYLLABLES; ++i) {
    position += syllable_keys(c, i);
    if (position < inoff && c->inbuf[position] == '\'') ++position;
  }
  return position < inoff ? position : inoff;
}
