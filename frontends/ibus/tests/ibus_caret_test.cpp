// The caret IBus reports, as the session places the candidate window by it.
#include <gtest/gtest.h>

#include "ibus_caret.h"

namespace kep_ibus {
namespace {

struct CaretCase {
  const char* client;
  guint capabilities;
  Caret reported;
  Caret expected;
};

TEST(IbusCaretTest, OnlyAClientThatDoesNotShowItsMarkedTextHasTheCaretReachOverThePanelsBox) {
  const CaretCase cases[] = {
      // A toolkit's module shows the marked text at the caret itself.
      {"GTK", IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_FOCUS | IBUS_CAP_SURROUNDING_TEXT,
       {40, 100, 2, 17}, {40, 100, 2, 17}},
      // An XIM client in its default style reports the point under its cursor; the panel draws
      // the marked text in a box from there down.
      {"XIM", IBUS_CAP_FOCUS, {217, 114, 0, 0}, {217, 114, 0, kPanelPreeditHeight}},
      {"XIM with a line", IBUS_CAP_FOCUS | IBUS_CAP_AUXILIARY_TEXT | IBUS_CAP_LOOKUP_TABLE,
       {10, 20, 5, 13}, {10, 20, 5, 13 + kPanelPreeditHeight}},
  };
  for (const CaretCase& c : cases) {
    EXPECT_EQ(session_caret(c.reported, c.capabilities), c.expected) << c.client;
  }
}

}  // namespace
}  // namespace kep_ibus
