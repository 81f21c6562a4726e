// The document a desktop context shows: marked text in characters, commits, the caret.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/desktop/desktop_document.h"

namespace platform::imk {
namespace {

struct UnitsCase {
  std::string text;
  std::uint64_t units;
  std::size_t characters;
};

TEST(DesktopDocumentTest, Utf16UnitsCountAsCharacters) {
  const UnitsCase cases[] = {
      {"ni'hao", 3, 3},      {"ni'hao", 6, 6},       {"ni'hao", 99, 6},
      {"你好", 1, 1},        {"你好", 2, 2},         {"", 5, 0},
      {"a😀b", 1, 1},        {"a😀b", 3, 2},         {"a😀b", 4, 3},
      {"a😀b", 2, 2},  // inside the pair: the character counts whole
  };
  for (const UnitsCase& test : cases) {
    SCOPED_TRACE(test.text + " " + std::to_string(test.units));
    EXPECT_EQ(characters_in_utf16_units(test.text, test.units), test.characters);
  }
}

class RecordingSink final : public DesktopSink {
 public:
  void show_preedit(const Preedit& preedit) override { preedits.push_back(preedit); }
  void commit_text(std::string_view text) override { commits.emplace_back(text); }
  void show_candidates(const CandidatePage& page) override { pages.push_back(page); }
  std::vector<CandidatePage> pages;
  std::vector<Preedit> preedits;
  std::vector<std::string> commits;
};

TEST(DesktopDocumentTest, MarkedTextAndInsertsReachTheSinkAndTheCaretIsFlippedToBottomLeft) {
  RecordingSink sink;
  DesktopDocument document(sink, 1080);
  EXPECT_EQ(document.line_rect(0), std::nullopt);
  document.set_marked_text("中wen", {3, 0}, {0, 0}, {Underline::Thick});
  document.insert_text("中文", {0, 0});
  document.insert_text("。", {0, 0});
  // The inserted text took the marked text's place: it is removed once, before the commit.
  EXPECT_THAT(sink.preedits,
              ::testing::ElementsAre(Preedit{"中wen", 3, Underline::Thick}, Preedit{}));
  EXPECT_THAT(sink.commits, ::testing::ElementsAre("中文", "。"));
  document.set_caret(200, 100, 2, 20);
  EXPECT_EQ(document.line_rect(0), (Rect{200, 960, 2, 20}));
  EXPECT_EQ(document.selected_range(), std::nullopt);
}

TEST(DesktopDocumentTest, NothingShownIsNotRemovedAgain) {
  RecordingSink sink;
  DesktopDocument document(sink, 1080);
  document.show_text("");
  document.set_marked_text("", {0, 0}, {0, 0}, {});
  EXPECT_THAT(sink.preedits, ::testing::IsEmpty());
  // A commit as the server sends it: its own "" first, then the text, then "" again.
  document.set_marked_text("ni'hao", {6, 0}, {0, 0}, {});
  document.set_marked_text("", {0, 0}, {0, 0}, {});
  document.insert_text("你好", {0, 0});
  document.set_marked_text("", {0, 0}, {0, 0}, {});
  document.show_text("");
  EXPECT_THAT(sink.preedits, ::testing::ElementsAre(Preedit{"ni'hao", 6}, Preedit{}));
  EXPECT_THAT(sink.commits, ::testing::ElementsAre("你好"));
  // Letters shown while no server answers are removed like marked text.
  document.show_text("wo");
  document.show_text("");
  EXPECT_THAT(sink.preedits, ::testing::ElementsAre(Preedit{"ni'hao", 6}, Preedit{},
                                                    Preedit{"wo", 2}, Preedit{}));
}

}  // namespace
}  // namespace platform::imk
