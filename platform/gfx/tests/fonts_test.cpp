#include "platform/gfx/fonts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/gfx/text.h"

namespace {

using platform::gfx::font_exists;
using platform::gfx::resolve_family;

TEST(FontsTest, InstalledFamiliesExistUnderEveryNameButOnlyExactly) {
  EXPECT_TRUE(font_exists("DejaVu Sans"));
  EXPECT_TRUE(font_exists("WenQuanYi Micro Hei"));
  EXPECT_TRUE(font_exists("文泉驿微米黑"));  // a localized name of the same family
  EXPECT_FALSE(font_exists("DejaVu"));
  EXPECT_FALSE(font_exists("dejavu sans"));
  EXPECT_FALSE(font_exists("No Such Family 42"));
  EXPECT_FALSE(font_exists(""));
}

TEST(FontsTest, AliasesResolveToInstalledFamilies) {
  const struct {
    const char* name;
    const char* family;
  } cases[] = {
      {"Hei", "WenQuanYi Micro Hei"},   {"华文宋体", "WenQuanYi Micro Hei"}, {"微软雅黑", "WenQuanYi Micro Hei"},
      {"Arial", "DejaVu Sans"},         {"Lucida Grande", "DejaVu Sans"},   {"DejaVu Sans", "DejaVu Sans"},
      {"文泉驿微米黑", "文泉驿微米黑"},
      {"STHeiti", "WenQuanYi Micro Hei"}, {"Hiragino Sans GB", "WenQuanYi Micro Hei"},
      {"Monaco", "DejaVu Sans Mono"},
  };
  for (const auto& item : cases) EXPECT_EQ(resolve_family(item.name), item.family) << item.name;
  EXPECT_EQ(resolve_family("No Such Family 42"), std::nullopt);
  EXPECT_EQ(resolve_family("hei"), std::nullopt);
}

// Text drawn maps pages of the font files; at rest they leave the program, and the same text
// measures the same afterwards.
TEST(FontsTest, FontFilePagesAreReleasedAndTextMeasuresTheSameAfter) {
  const platform::gfx::Font font{"WenQuanYi Micro Hei", 16};
  const platform::gfx::TextMetrics before = platform::gfx::measure("中文输入法 pinyin", font);
  // The font map starts fontconfig on a thread of its own, and nothing is released while another
  // thread could map or unmap: wait for it to end.
  int released = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((released = platform::gfx::release_font_file_pages()) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(released, 1);
  const platform::gfx::TextMetrics after = platform::gfx::measure("中文输入法 pinyin", font);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
}

}  // namespace
