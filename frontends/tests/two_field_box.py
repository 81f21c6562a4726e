#!/usr/bin/python3
"""two_field_box: a window titled "NAME 1" holding two one-line fields of a real toolkit, Qt's
QLineEdit or GTK3's GtkEntry, typed into through the desktop's input method, for the desktop
tests. Unlike kep-textbox the fields are the toolkit's own widgets, so a click moves the caret
and resets the input method exactly as in an application of that toolkit, and what becomes of
the marked text is the toolkit's and its input-method module's rule.

Every change rewrites the state file (atomically) with, for field N (1 or 2):
  boxN.text=     the field's text, without the marked text
  boxN.preedit=  the marked text the input method shows in it
  boxN.cursor=   the caret, in characters of the text
  boxN.focus=    1 while the field has the keyboard focus
  boxN.x=, boxN.y=, boxN.width=, boxN.height=   where its text is drawn (a click there moves
                 the caret) in the window, in pixels
"""
import argparse
import os
import sys


def write_state(path, fields):
    lines = []
    for number, field in enumerate(fields, start=1):
        for key, value in field.describe():
            lines.append("box%d.%s=%s\n" % (number, key, value))
    # Written aside and renamed over: a reader never sees half a state.
    aside = path + ".new"
    with open(aside, "w", encoding="utf-8") as out:
        out.write("".join(lines))
    os.replace(aside, path)


def run_qt(args):
    from PyQt5.QtCore import QPoint
    from PyQt5.QtWidgets import QApplication, QLineEdit, QVBoxLayout, QWidget

    app = QApplication(sys.argv[:1])
    window = QWidget()
    fields = []

    def changed(*_):
        write_state(args.state, fields)

    class Field(QLineEdit):
        def __init__(self):
            super().__init__(args.text)
            self.preedit = ""
            self.textChanged.connect(changed)
            self.cursorPositionChanged.connect(changed)

        # The only place Qt hands a widget the marked text.
        def inputMethodEvent(self, event):
            self.preedit = event.preeditString()
            super().inputMethodEvent(event)
            changed()

        def focusInEvent(self, event):
            super().focusInEvent(event)
            changed()

        def focusOutEvent(self, event):
            super().focusOutEvent(event)
            changed()

        def resizeEvent(self, event):
            super().resizeEvent(event)
            changed()

        def describe(self):
            place = self.mapTo(window, QPoint(0, 0))
            return [("text", self.text()), ("preedit", self.preedit),
                    ("cursor", self.cursorPosition()), ("focus", int(self.hasFocus())),
                    ("x", place.x()), ("y", place.y()),
                    ("width", self.width()), ("height", self.height())]

    layout = QVBoxLayout(window)
    for _ in range(2):
        fields.append(Field())
        layout.addWidget(fields[-1])
    window.setWindowTitle(args.name + " 1")
    window.resize(380, 100)
    window.move(20, 20)
    window.show()
    fields[0].setFocus()
    fields[0].end(False)
    changed()
    return app.exec_()


def run_gtk(args):
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gtk

    window = Gtk.Window(title=args.name + " 1")
    fields = []

    def changed(*_):
        write_state(args.state, fields)
        return False

    class Field:
        def __init__(self):
            self.entry = Gtk.Entry(text=args.text)
            self.preedit = ""
            self.entry.connect("changed", changed)
            self.entry.connect("notify::cursor-position", changed)
            self.entry.connect("preedit-changed", self.on_preedit)
            self.entry.connect("notify::has-focus", changed)
            self.entry.connect("size-allocate", changed)

        def on_preedit(self, _entry, preedit):
            self.preedit = preedit
            changed()

        def describe(self):
            # The text area: a click on the entry's frame or padding beside it does nothing.
            area = self.entry.get_text_area()
            place = self.entry.translate_coordinates(window, area.x, area.y) or (0, 0)
            return [("text", self.entry.get_text()), ("preedit", self.preedit),
                    ("cursor", self.entry.get_position()),
                    ("focus", int(self.entry.has_focus())),
                    ("x", place[0]), ("y", place[1]),
                    ("width", area.width), ("height", area.height)]

    column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=8, margin=12)
    for _ in range(2):
        fields.append(Field())
        column.pack_start(fields[-1].entry, False, False, 0)
    window.add(column)
    window.set_default_size(380, 100)
    window.move(20, 20)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    fields[0].entry.grab_focus()
    fields[0].entry.set_position(-1)
    changed()
    Gtk.main()
    return 0


def main():
    parser = argparse.ArgumentParser(
        description="A window of two one-line fields of a real toolkit; its state file is "
        "rewritten after each change.")
    parser.add_argument("--toolkit", choices=["qt", "gtk"], required=True)
    parser.add_argument("--name", default="two-field-box",
                        help='the window is titled "NAME 1"')
    parser.add_argument("--text", default="", help="the text both fields start with")
    parser.add_argument("--state", required=True, help="the state file")
    args = parser.parse_args()
    try:
        return run_qt(args) if args.toolkit == "qt" else run_gtk(args)
    except ImportError as error:
        print("two_field_box: the %s toolkit cannot be loaded: %s" % (args.toolkit, error),
              file=sys.stderr)
        return 1
    except OSError as error:
        print("two_field_box: cannot write the state: %s" % error, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
