// The candidate bar preview on its own: the sample lines, how it sizes itself and what it
// draws, read from the pixels of a picture it draws into.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/text.h"
#include "preferences/palettepane/pal_preview.h"

namespace palettepane {
namespace {

using platform::gfx::Font;
using platform::gfx::Surface;

const Font kFont{std::string(platform::gfx::kFallbackFamily), 12};

// The preview drawn on a transparent picture of its own size.
Surface draw(const PalPreview& preview) {
  std::optional<Surface> picture = Surface::create(static_cast<int>(preview.frame().width),
                                                   static_cast<int>(preview.frame().height));
  EXPECT_TRUE(picture);
  platform::gfx::Canvas canvas(*picture, platform::gfx::Orientation::y_up);
  preview.draw(canvas);
  return *picture;
}

// The pixel at (x, y) in the view's points, y up.
platform::gfx::Pixel at(const Surface& picture, double x, double y) {
  return picture.pixel(static_cast<int>(x), picture.height() - 1 - static_cast<int>(y));
}

// The highest and lowest rows (y up) inside the bar's outline with a pixel of `min_alpha` or
// more between x0 and x1; nullopt when none.
std::optional<std::pair<int, int>> inked_rows(const Surface& picture, int x0, int x1,
                                              int min_alpha) {
  std::optional<std::pair<int, int>> rows;
  for (int y = PalPreview::kCorner + 1; y < picture.height() - PalPreview::kCorner - 1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (at(picture, x, y).alpha < min_alpha) continue;
      if (!rows) rows = std::pair{y, y};
      rows->first = std::max(rows->first, y);
      rows->second = std::min(rows->second, y);
    }
  }
  return rows;
}

// A preview with a clear background and no shadow, so only the text and arrows leave ink
// inside the bar.
std::unique_ptr<PalPreview> bare_preview(const std::optional<Font>& font) {
  auto preview = std::make_unique<PalPreview>(platform::ui::Rect{0, 0, 300, 60});
  preview->setHasShadow(false);
  preview->setAlphaValue(0);
  if (font) {
    preview->setFontSize(font->size_px);
    preview->setFont(*font);
  }
  preview->setCandidates(6);
  return preview;
}

TEST(PalPreviewTest, SampleLinesForEveryCount) {
  struct Case {
    int count;
    const char* with_page;
    const char* without;
  };
  const std::vector<Case> cases = {
      {3, "1我 2握 3窝   (1/20)", "1我 2握 3窝"},
      {4, "1我 2握 3窝 4卧 (1/18)", "1我 2握 3窝 4卧"},
      {5, "1我 2握 3窝 4卧 5挝 (1/16)", "1我 2握 3窝 4卧 5挝"},
      {6, "1我 2握 3窝 4卧 5挝 6沃 (1/14)", "1我 2握 3窝 4卧 5挝 6沃"},
      {7, "1我 2握 3窝 4卧 5挝 6沃 7蜗 (1/12)", "1我 2握 3窝 4卧 5挝 6沃 7蜗"},
      {8, "1我 2握 3窝 4卧 5挝 6沃 7蜗 8涡 (1/10)", "1我 2握 3窝 4卧 5挝 6沃 7蜗 8涡"},
      {9, "1我 2握 3窝 4卧 5挝 6沃 7蜗 8涡 9斡 (1/10)", "1我 2握 3窝 4卧 5挝 6沃 7蜗 8涡 9斡"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sample_line(c.count, true), c.with_page) << c.count;
    EXPECT_EQ(sample_line(c.count, false), c.without) << c.count;
    PalPreview preview({0, 0, 100, 50});
    preview.setShowPage(true);
    preview.setCandidates(c.count);
    EXPECT_EQ(preview.previewString(), c.with_page);
    preview.setShowPage(false);
    EXPECT_EQ(preview.previewString(), c.without);
  }
}

TEST(PalPreviewTest, ACountOutside3To9ShowsSix) {
  for (int count : {-1, 0, 2, 10, 1000}) {
    PalPreview preview({0, 0, 100, 50});
    preview.setCandidates(count);
    EXPECT_EQ(preview.candidates(), 6) << count;
    EXPECT_EQ(preview.previewString(), sample_line(6, false)) << count;
  }
}

TEST(PalPreviewTest, TheViewFitsTheLineAndStopsGrowingAt434By80) {
  struct Case {
    double size;
    int count;
    bool show_page;
  };
  const std::vector<Case> cases = {{12, 6, true}, {12, 6, false}, {16, 3, false},
                                   {48, 9, true}, {60, 9, false}};
  for (const Case& c : cases) {
    PalPreview preview({30, 40, 100, 50});
    preview.setShowPage(c.show_page);
    preview.setFontSize(c.size);
    preview.setFont(Font{kFont.family, c.size});
    preview.setCandidates(c.count);
    const double measured = platform::gfx::measure(sample_line(c.count, c.show_page),
                                                   Font{kFont.family, c.size}).width;
    const double room = c.show_page ? 28 : 50;
    const auto& frame = preview.frame();
    EXPECT_DOUBLE_EQ(preview.textWidth(), measured);
    EXPECT_DOUBLE_EQ(frame.width, std::min(430.0, measured + room) + 4) << c.size;
    EXPECT_DOUBLE_EQ(frame.height, std::min(76.0, c.size + 26) + 4) << c.size;
    // The origin stays.
    EXPECT_EQ(frame.x, 30);
    EXPECT_EQ(frame.y, 40);
  }
  PalPreview big({0, 0, 10, 10});
  big.setFontSize(60);
  big.setFont(Font{kFont.family, 60});
  big.setCandidates(9);
  EXPECT_EQ(big.frame().width, 434);
  EXPECT_EQ(big.frame().height, 80);
}

TEST(PalPreviewTest, WithoutPageNumbersTheBackArrowIsDimAndTheForwardArrowFull) {
  const auto made = bare_preview(kFont);
  PalPreview& preview = *made;
  const Surface picture = draw(preview);
  const double y0 = 18 - platform::gfx::measure(preview.previewString(), kFont).descent;
  const double centre = y0 + 12 / 2.0;
  const double back_x = 14 + preview.textWidth() + 3 + 6;
  const double forward_x = 14 + preview.textWidth() + 3 + 12 + 3;
  const platform::gfx::Pixel back = at(picture, back_x, centre);
  const platform::gfx::Pixel forward = at(picture, forward_x, centre);
  EXPECT_NEAR(back.alpha, 0.3 * 255, 3);
  EXPECT_EQ(forward.alpha, 255);
  EXPECT_EQ(forward, (platform::gfx::Pixel{255, 255, 255, 255}));

}

TEST(PalPreviewTest, AHiraginoFontDrawsThreePointsLower) {
  const std::optional<Font> plain = kFont;
  const std::optional<Font> hiragino = Font{"Hiragino Sans GB", 12};
  const Surface picture = draw(*bare_preview(plain));
  const auto other = bare_preview(hiragino);
  const Surface lowered = draw(*other);
  // The same family draws both (the alias table maps the one name to the other), so only the
  // place differs.
  const int x1 = 14 + static_cast<int>(other->textWidth()) - 2;
  const auto rows = inked_rows(picture, 14, x1, 128);
  const auto lowered_rows = inked_rows(lowered, 14, x1, 128);
  ASSERT_TRUE(rows);
  ASSERT_TRUE(lowered_rows);
  EXPECT_EQ(rows->first - lowered_rows->first, 3);
  EXPECT_EQ(rows->second - lowered_rows->second, 3);
}

TEST(PalPreviewTest, WithoutAFontTheViewKeepsItsSizeAndDrawsAbove18) {
  const auto made = bare_preview(std::nullopt);
  const PalPreview& preview = *made;
  EXPECT_EQ(preview.frame().width, 300);
  EXPECT_EQ(preview.frame().height, 60);
  EXPECT_EQ(preview.previewString(), sample_line(6, false));
  const Surface picture = draw(preview);
  // Right of the arrows, which with nothing measured sit at the line's start.
  const auto rows = inked_rows(picture, 40, 100, 128);
  ASSERT_TRUE(rows);
  EXPECT_GE(rows->second, 18);
  EXPECT_LE(rows->second, 22);
}

TEST(PalPreviewTest, TheShadowFallsBelowAndRightOfTheBarOnlyWhenAsked) {
  for (bool shadow : {true, false}) {
    PalPreview preview({0, 0, 300, 60});
    preview.setFontSize(12);
    preview.setFont(kFont);
    preview.setCandidates(6);
    preview.setHasShadow(shadow);
    const Surface picture = draw(preview);
    const auto& frame = preview.frame();
    // Just outside the bar's bottom-right edge, where the offset shadow falls.
    const platform::gfx::Pixel below = at(picture, frame.width / 2, 5);
    const platform::gfx::Pixel right = at(picture, frame.width - 5, frame.height / 2);
    EXPECT_EQ(below.alpha > 0, shadow) << shadow;
    EXPECT_EQ(right.alpha > 0, shadow) << shadow;
    // Above and left of the bar the shadow never falls.
    EXPECT_EQ(at(picture, frame.width / 2, frame.height - 2).alpha, 0) << shadow;
    EXPECT_EQ(at(picture, 2, frame.height / 2).alpha, 0) << shadow;
  }
}

}  // namespace
}  // namespace palettepane
