// A one-line text box that takes its characters from the input method the way GTK's own entries
// do (a GtkIMContext per box), and keeps what it shows where a test can read it: the committed
// text, the marked text with its underline, and whether everything is selected.
// Keys the input method leaves alone are handled by the box: letters typed, Ctrl+A selects all,
// BackSpace deletes.
#pragma once

#include <gtk/gtk.h>

typedef struct TextBox TextBox;

// Called after every change a box shows, once it is on the screen.
typedef void (*TextBoxChanged)(void* user_data);

TextBox* text_box_new(TextBoxChanged changed, void* user_data);
GtkWidget* text_box_widget(TextBox* box);

// Appends the box's state as "NAME.key=value" lines (line breaks in text escaped as \n).
void text_box_describe(const TextBox* box, const char* name, GString* out);
