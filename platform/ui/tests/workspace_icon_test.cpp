#include "platform/ui/workspace_icon.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

TEST(WorkspaceIconTest, EveryApplicationGetsTheOneDrawnGenericIcon) {
  const CellImage first = workspace_icon("/Applications/Mail.app");
  const CellImage missing = workspace_icon("/nowhere/Gone.app");
  ASSERT_NE(first.picture, nullptr);
  EXPECT_EQ(first.name, kGenericApplicationIconName);
  EXPECT_EQ(missing.name, kGenericApplicationIconName);
  // Drawn once and shared by every row that shows it.
  EXPECT_EQ(first.picture, missing.picture);

  const gfx::Surface& picture = *first.picture;
  ASSERT_EQ(picture.width(), 32);
  ASSERT_EQ(picture.height(), 32);
  // A framed window on a clear ground: the corners are see-through, the pane and its title bar
  // are painted, and they differ in colour.
  EXPECT_EQ(picture.pixel(0, 0).alpha, 0);
  EXPECT_EQ(picture.pixel(31, 31).alpha, 0);
  const gfx::Pixel pane = picture.pixel(8, 24);
  const gfx::Pixel title_bar = picture.pixel(16, 7);
  EXPECT_EQ(pane.alpha, 255);
  EXPECT_EQ(title_bar.alpha, 255);
  EXPECT_NE(pane, title_bar);
  // The mark in the middle stands out from the pane.
  EXPECT_NE(picture.pixel(16, 19), pane);
}

}  // namespace
}  // namespace platform::ui
