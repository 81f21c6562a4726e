// kep-textbox: top-level windows titled "NAME 1".."NAME N" (NAME defaults to "kep-textbox"), each
// with one text box typed into through the desktop's input method, for the desktop tests. Every
// change rewrites the state file (atomically) with each box's text, marked text and selection, so a
// test reads what the boxes show without looking at pixels.
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

#include "text_box.h"

enum { kMaxWindows = 16 };

typedef struct {
  const char* state_path;
  int count;
  TextBox* boxes[kMaxWindows];
} Boxes;

static void write_state(void* user_data) {
  const Boxes* boxes = user_data;
  GString* state = g_string_new("");
  for (int i = 0; i < boxes->count; ++i) {
    if (!boxes->boxes[i]) continue;  // still being built
    char name[16];
    g_snprintf(name, sizeof name, "box%d", i + 1);
    text_box_describe(boxes->boxes[i], name, state);
  }
  GError* error = NULL;
  // Written aside and renamed over: a reader never sees half a state.
  if (!g_file_set_contents(boxes->state_path, state->str, (gssize)state->len, &error)) {
    fprintf(stderr, "kep-textbox: cannot write %s: %s\n", boxes->state_path, error->message);
    g_error_free(error);
  }
  g_string_free(state, TRUE);
}

// The usage on `out`; --help asks for it on standard output, a wrong argument on standard error.
static int usage(FILE* out, int status) {
  fprintf(out,
          "usage: kep-textbox [--windows N] [--name NAME] --state FILE\n"
          "  N windows (1-%d, default 1) titled \"NAME 1\".., each with a text box;\n"
          "  FILE is rewritten with every box's state after each change.\n",
          kMaxWindows);
  return status;
}

int main(int argc, char** argv) {
  Boxes boxes = {NULL, 1, {NULL}};
  const char* name = "kep-textbox";
  for (int i = 1; i < argc; ++i) {
    if (g_str_equal(argv[i], "--help")) {
      return usage(stdout, 0);
    } else if (g_str_equal(argv[i], "--windows") && i + 1 < argc) {
      char* end = NULL;
      const long count = strtol(argv[++i], &end, 10);
      if (*end != '\0' || count < 1 || count > kMaxWindows) return usage(stderr, 2);
      boxes.count = (int)count;
    } else if (g_str_equal(argv[i], "--name") && i + 1 < argc) {
      name = argv[++i];
    } else if (g_str_equal(argv[i], "--state") && i + 1 < argc) {
      boxes.state_path = argv[++i];
    } else {
      return usage(stderr, 2);
    }
  }
  if (!boxes.state_path) return usage(stderr, 2);
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "kep-textbox: cannot open the display\n");
    return 1;
  }
  for (int i = 0; i < boxes.count; ++i) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    char* title = g_strdup_printf("%s %d", name, i + 1);
    gtk_window_set_title(GTK_WINDOW(window), title);
    g_free(title);
    // Side by side, so a screenshot shows every box.
    gtk_window_move(GTK_WINDOW(window), 20 + i * 400, 20);
    boxes.boxes[i] = text_box_new(write_state, &boxes);
    GtkWidget* box = text_box_widget(boxes.boxes[i]);
    gtk_widget_set_margin_start(box, 12);
    gtk_widget_set_margin_end(box, 12);
    gtk_widget_set_margin_top(box, 12);
    gtk_widget_set_margin_bottom(box, 12);
    gtk_container_add(GTK_CONTAINER(window), box);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(box);
  }
  write_state(&boxes);
  gtk_main();
  return 0;
}
