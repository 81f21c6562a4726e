/*
 * A one-line text box drawn on a GtkDrawingArea that keeps its own committed text, plus the input
 * method's marked text and attributes, and reports each change after it is painted. Key events go
 * first to the GtkIMContext; keys it does not filter fall to handle_own_key. Commits, marked-text
 * changes, own keys and focus changes all call notify, which queues a draw and marks the box
 * unpainted. The frame clock's after-paint handler, connected on realize, then runs the changed
 * callback once. text_box_describe turns the fields into escaped "NAME.key=value" lines.
 */
#include "text_box.h"

#include <string.h>

struct TextBox {
  GtkWidget* area;
  GtkIMContext* im;
  GString* text;
  // Owned copy from GTK, NULL until the first preedit-changed; freed and replaced on each one.
  char* preedit;
  PangoAttrList* preedit_attrs;
  // Counted in characters of the marked text, not bytes.
  int preedit_cursor;
  // Selection is all-or-nothing: either everything is selected or there is no selection.
  gboolean all_selected;
  // A change not yet on the screen: reported once the window has painted it, so a screenshot
  // taken when the state file shows a change shows it too.
  gboolean unpainted;
  TextBoxChanged changed;
  void* user_data;
};

// Several notifies before one frame produce a single report, because only the flag is set here.
static void notify(TextBox* box) {
  box->unpainted = TRUE;
  gtk_widget_queue_draw(box->area);
}

// after-paint fires on every frame of the window, so the flag keeps unchanged frames from calling
// back.
static void on_after_paint(GdkFrameClock* clock, TextBox* box) {
  (void)clock;
  if (!box->unpainted) return;
  box->unpainted = FALSE;
  // Flushed so the painted frame reaches the display before the callback reports the change.
  gdk_display_flush(gtk_widget_get_display(box->area));
  box->changed(box->user_data);
}

// Typing over a select-all replaces the whole text, as an entry does.
static void insert_text(TextBox* box, const char* utf8) {
  if (box->all_selected) g_string_truncate(box->text, 0);
  box->all_selected = FALSE;
  g_string_append(box->text, utf8);
}

static void on_commit(GtkIMContext* im, const char* utf8, TextBox* box) {
  (void)im;
  insert_text(box, utf8);
  notify(box);
}

// GTK hands back newly allocated string and attributes, so the previous ones are released first.
static void on_preedit_changed(GtkIMContext* im, TextBox* box) {
  g_free(box->preedit);
  if (box->preedit_attrs) pango_attr_list_unref(box->preedit_attrs);
  gtk_im_context_get_preedit_string(im, &box->preedit, &box->preedit_attrs, &box->preedit_cursor);
  notify(box);
}

static gboolean on_retrieve_surrounding(GtkIMContext* im, TextBox* box) {
  // The surrounding text is the whole committed text, with the cursor at its end in bytes, since
  // typing only ever appends.
  gtk_im_context_set_surrounding(im, box->text->str, (int)box->text->len, (int)box->text->len);
  return TRUE;
}

// True as soon as any attribute run over the marked text has an underline other than none; the
// loop stops at the first.
static gboolean preedit_underlined(const TextBox* box) {
  if (!box->preedit_attrs || !box->preedit || !*box->preedit) return FALSE;
  gboolean underlined = FALSE;
  PangoAttrIterator* it = pango_attr_list_get_iterator(box->preedit_attrs);
  do {
    const PangoAttrInt* underline =
        (const PangoAttrInt*)pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE);
    if (underline && underline->value != PANGO_UNDERLINE_NONE) underlined = TRUE;
  } while (!underlined && pango_attr_iterator_next(it));
  pango_attr_iterator_destroy(it);
  return underlined;
}

// The keys an application handles itself once the input method lets them through.
static gboolean handle_own_key(TextBox* box, GdkEventKey* event) {
  // Masking leaves out lock modifiers, so Caps Lock or Num Lock does not stop Ctrl+A from
  // matching.
  const GdkModifierType state = event->state & gtk_accelerator_get_default_mod_mask();
  // Only Control exactly; lowering the keyval accepts the "A" that Caps Lock produces.
  if (state == GDK_CONTROL_MASK && gdk_keyval_to_lower(event->keyval) == GDK_KEY_a) {
    box->all_selected = TRUE;
    return TRUE;
  }
  if (event->keyval == GDK_KEY_BackSpace) {
    if (box->all_selected) {
      g_string_truncate(box->text, 0);
    } else if (box->text->len > 0) {
      // Drops one whole UTF-8 character: "a你" (4 bytes) is truncated to 1 byte, "a".
      const char* last = g_utf8_find_prev_char(box->text->str, box->text->str + box->text->len);
      g_string_truncate(box->text, (gsize)(last - box->text->str));
    }
    box->all_selected = FALSE;
    return TRUE;
  }
  const gunichar c = gdk_keyval_to_unicode(event->keyval);
  // Keyvals with no Unicode map to 0 and land here unhandled, along with control characters, DEL
  // and Ctrl or Alt chords.
  if (c < 0x20 || c == 0x7f || (state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return FALSE;
  // g_unichar_to_utf8 writes no terminator; the zeroed buffer supplies one after at most 6 bytes.
  char utf8[8] = {0};
  g_unichar_to_utf8(c, utf8);
  insert_text(box, utf8);
  return TRUE;
}

static gboolean on_key(GtkWidget* widget, GdkEventKey* event, TextBox* box) {
  (void)widget;
  // Releases also go to the input method; any it does not filter are passed on to GTK.
  if (gtk_im_context_filter_keypress(box->im, event)) return TRUE;
  if (event->type != GDK_KEY_PRESS || !handle_own_key(box, event)) return FALSE;
  notify(box);
  return TRUE;
}

static gboolean on_focus(GtkWidget* widget, GdkEventFocus* event, TextBox* box) {
  (void)widget;
  if (event->in) {
    gtk_im_context_focus_in(box->im);
  } else {
    gtk_im_context_focus_out(box->im);
  }
  // Notified so the focus line in the state follows; returning FALSE lets GTK's own focus handling
  // run.
  notify(box);
  return FALSE;
}

// A click moves the caret, as in GTK's own text widgets: the input method is reset, and the
// client's own rule (not this box) decides what becomes of the marked text it showed.
static gboolean on_click(GtkWidget* widget, GdkEventButton* event, TextBox* box) {
  (void)widget;
  // Only a single press resets; the extra double- and triple-click events do not.
  if (event->type == GDK_BUTTON_PRESS) gtk_im_context_reset(box->im);
  return FALSE;
}

// The client window and the frame clock both exist only once the widget is realized.
static void on_realize(GtkWidget* widget, TextBox* box) {
  gtk_im_context_set_client_window(box->im, gtk_widget_get_window(widget));
  g_signal_connect(gtk_widget_get_frame_clock(widget), "after-paint", G_CALLBACK(on_after_paint),
                   box);
}

// The text, then the marked text drawn with the input method's own attributes; the caret after
// the marked text's cursor is where the input method places its candidates.
static gboolean on_draw(GtkWidget* widget, cairo_t* cr, TextBox* box) {
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
  cairo_stroke(cr);

  const char* preedit = box->preedit ? box->preedit : "";
  char* shown = g_strconcat(box->text->str, preedit, NULL);
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, shown);
  PangoAttrList* attrs = pango_attr_list_new();
  if (box->preedit_attrs) {
    // Marked-text attributes are shifted by the committed text's byte length, so they cover only
    // the marked part.
    pango_attr_list_splice(attrs, box->preedit_attrs, (int)box->text->len, (int)strlen(preedit));
  }
  // The highlight covers only committed text; marked text keeps the input method's attributes.
  if (box->all_selected && box->text->len > 0) {
    PangoAttribute* highlight = pango_attr_background_new(0x9000, 0xc000, 0xff00);
    highlight->start_index = 0;
    highlight->end_index = (guint)box->text->len;
    pango_attr_list_insert(attrs, highlight);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);

  int text_height = 0;
  pango_layout_get_pixel_size(layout, NULL, &text_height);
  // Text is centred vertically; for example, height 48 and text 18 gives top 15.
  const int left = 6, top = (height - text_height) / 2;
  cairo_move_to(cr, left, top);
  pango_cairo_show_layout(cr, layout);

  // The input method's cursor is in characters; one past the marked text is not trusted.
  const glong cursor = CLAMP(box->preedit_cursor, 0, g_utf8_strlen(preedit, -1));
  // Byte index of the caret: text "ab", marked "你好", cursor 1 gives 2 + 3 = 5.
  const int caret_index =
      (int)(box->text->len + (g_utf8_offset_to_pointer(preedit, cursor) - preedit));
  PangoRectangle caret;
  pango_layout_get_cursor_pos(layout, caret_index, &caret, NULL);
  GdkRectangle area = {left + PANGO_PIXELS(caret.x), top + PANGO_PIXELS(caret.y), 1,
                       PANGO_PIXELS(caret.height)};
  if (gtk_widget_has_focus(widget)) {
    cairo_rectangle(cr, area.x, area.y, 1, area.height);
    cairo_fill(cr);
  }
  // The location is passed to the input method on every draw, focused or not, so the candidates
  // follow the caret.
  gtk_im_context_set_cursor_location(box->im, &area);
  g_object_unref(layout);
  g_free(shown);
  return TRUE;
}

// The box stores user_data as given, so it must outlive the box; changed is called only after a
// paint.
TextBox* text_box_new(TextBoxChanged changed, void* user_data) {
  TextBox* box = g_new0(TextBox, 1);
  box->changed = changed;
  box->user_data = user_data;
  box->text = g_string_new("");
  box->area = gtk_drawing_area_new();
  gtk_widget_set_can_focus(box->area, TRUE);
  gtk_widget_add_events(box->area, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                       GDK_FOCUS_CHANGE_MASK | GDK_BUTTON_PRESS_MASK);
  // Minimum size; the margins in the window add to it.
  gtk_widget_set_size_request(box->area, 360, 48);
  box->im = gtk_im_multicontext_new();
  g_signal_connect(box->im, "commit", G_CALLBACK(on_commit), box);
  g_signal_connect(box->im, "preedit-changed", G_CALLBACK(on_preedit_changed), box);
  g_signal_connect(box->im, "retrieve-surrounding", G_CALLBACK(on_retrieve_surrounding), box);
  g_signal_connect(box->area, "key-press-event", G_CALLBACK(on_key), box);
  g_signal_connect(box->area, "key-release-event", G_CALLBACK(on_key), box);
  g_signal_connect(box->area, "focus-in-event", G_CALLBACK(on_focus), box);
  g_signal_connect(box->area, "focus-out-event", G_CALLBACK(on_focus), box);
  g_signal_connect(box->area, "realize", G_CALLBACK(on_realize), box);
  g_signal_connect(box->area, "button-press-event", G_CALLBACK(on_click), box);
  g_signal_connect(box->area, "draw", G_CALLBACK(on_draw), box);
  return box;
}

GtkWidget* text_box_widget(TextBox* box) { return box->area; }

static void describe_line(GString* out, const char* name, const char* key, const char* value) {
  g_string_append_printf(out, "%s.%s=", name, key);
  // Backslash and newline are escaped so each key stays on one line: "a\b" is written "a\\b".
  for (const char* p = value; *p; ++p) {
    if (*p == '\n') {
      g_string_append(out, "\\n");
    } else if (*p == '\\') {
      g_string_append(out, "\\\\");
    } else {
      g_string_append_c(out, *p);
    }
  }
  g_string_append_c(out, '\n');
}

void text_box_describe(const TextBox* box, const char* name, GString* out) {
  describe_line(out, name, "focus", gtk_widget_has_focus(box->area) ? "1" : "0");
  describe_line(out, name, "text", box->text->str);
  describe_line(out, name, "preedit", box->preedit ? box->preedit : "");
  describe_line(out, name, "underline", preedit_underlined(box) ? "1" : "0");
  char cursor[16];
  // With no marked text the cursor is reported as 0, whatever the stale value.
  g_snprintf(cursor, sizeof cursor, "%d", box->preedit ? box->preedit_cursor : 0);
  describe_line(out, name, "cursor", cursor);
  describe_line(out, name, "selected", box->all_selected ? "1" : "0");
  // The input method module GTK chose for the box ("ibus" when the desktop's bus serves it).
  const char* module = gtk_im_multicontext_get_context_id(GTK_IM_MULTICONTEXT(box->im));
  describe_line(out, name, "im", module ? module : "");
}
