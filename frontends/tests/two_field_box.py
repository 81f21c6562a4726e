#!/usr/bin/python3
"""two_field_box: a window titled "NAME 1" holding two one-line fields of a real toolkit, Qt's
QLineEdit or GTK3's GtkEntry or GtkTextView, typed into through the desktop's input method, for the desktop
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
        """A field and its marked text, as its "preedit-changed" signal tells it."""

        def __init__(self, widget):
            self.widget = widget
            self.preedit = ""
            widget.connect("preedit-changed", self.on_preedit)
            widget.connect("notify::has-focus", changed)
            widget.connect("size-allocate", changed)

        def on_preedit(self, _widget, preedit):
            self.preedit = preedit
            changed()

        def describe(self):
            text, cursor, area = self.contents()
            place = self.widget.translate_coordinates(window, area.x, area.y) or (0, 0)
            return [("text", text), ("preedit", self.preedit), ("cursor", cursor),
                    ("focus", int(self.widget.has_focus())),
                    ("x", place[0]), ("y", place[1]),
                    ("width", area.width), ("height", area.height)]

    class EntryField(Field):
        def __init__(self):
            super().__init__(Gtk.Entry(text=args.text))
            self.widget.connect("changed", changed)
            self.widget.connect("notify::cursor-position", changed)

        def contents(self):
            # The text area: a click on the entry's frame or padding beside it does nothing.
            return self.widget.get_text(), self.widget.get_position(), self.widget.get_text_area()

        def put_caret_at_end(self):
            self.widget.set_position(-1)

    class TextViewField(Field):
        """A text view of one line, as text editors are built on."""

        def __init__(self):
            super().__init__(Gtk.TextView(left_margin=4, top_margin=4, bottom_margin=4))
            self.buffer = self.widget.get_buffer()
            self.buffer.set_text(args.text)
            self.buffer.connect("changed", changed)
            self.buffer.connect("notify::cursor-position", changed)

        def contents(self):
            text = self.buffer.get_text(self.buffer.get_start_iter(), self.buffer.get_end_iter(),
                                        True)
            area = self.widget.get_allocation()
            area.x = area.y = 0
            return text, self.buffer.props.cursor_position, area

        def put_caret_at_end(self):
            self.buffer.place_cursor(self.buffer.get_end_iter())

    column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=8, margin=12)
    for _ in range(2):
        fields.append(TextViewField() if args.toolkit == "gtk-text" else EntryField())
        column.pack_start(fields[-1].widget, False, False, 0)
    window.add(column)
    window.set_default_size(380, 100)
    window.move(20, 20)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    fields[0].widget.grab_focus()
    fields[0].put_caret_at_end()
    changed()
    Gtk.main()
    return 0


def main():
    parser = argparse.ArgumentParser(
        description="A window of two one-line fields of a real toolkit; its state file is "
        "rewritten after each change.")
    parser.add_argument("--toolkit", choices=["qt", "gtk", "gtk-text"], required=True,
                        help="Qt's QLineEdit, GTK3's GtkEntry or GTK3's GtkTextView")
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
