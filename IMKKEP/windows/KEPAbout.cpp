/*
 * Builds the about card from two same-size faces. The front shows the product name, the version
 * read from kepver.txt and two links; the back shows credits from ack.rtf or a built-in list.
 * flipToShowWindow turns the card between them. Resources are read with file-type and size checks
 * and fall back to fixed text. The constructor creates the shared flipping window and the
 * destructor releases it, and each adds or removes the faces in the optional window registry.
 */
#include "IMKKEP/windows/KEPAbout.h"

#include <system_error>
#include <vector>

#include "IMKKEP/windows/FliprView.h"
#include "platform/ui/localized_strings.h"
#include "IMKKEP/base/server_log.h"
#include "IMKKEP/base/server_state.h"
#include "IMKKEP/base/window_display.h"
#include "platform/files.h"
#include "platform/rtf.h"
#include "platform/text.h"
#include "platform/ui/screens.h"
#include "platform/workspace.h"

namespace imkkep {
namespace {

using platform::ui::Rect;

constexpr Rect kFaceFrame{0, 0, 360, 220};
// Resource files larger than 1 MiB are refused.
constexpr std::size_t kMaxResourceBytes = 1 << 20;
constexpr const char* kBlogPage = "https://kep.example.org/wordpress/?cat=1";
constexpr const char* kDonatePage = "https://kep.example.org/donate";

// The null entry ends the list for KEPCreditsText's loop.
constexpr const char* kBuiltInCredits[] = {
    "The KEP input method team",
    "The dictionary and word-frequency contributors",
    "The skin designers",
    "The translators and testers",
    "Everyone who reported a problem",
    nullptr,
};

// A file of the bundle's resources (none without a bundle), refused when it is not a plain
// file or implausibly large.
std::optional<std::string> read_resource(const std::filesystem::path& resources,
                                         const char* name) {
  // An empty path stands for no bundle, and every reader then falls back to fixed text.
  if (resources.empty()) return std::nullopt;
  const std::filesystem::path path = resources / name;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  // A failed size query is refused as well as an oversized file.
  if (std::filesystem::file_size(path, error) > kMaxResourceBytes || error) return std::nullopt;
  return platform::files::read_file(path, error);
}

std::string localized(const char* key, const char* fallback) {
  // Looks the key up in the server bundle's strings, giving the English fallback when it is
  // missing.
  return platform::ui::localized_string(kServerBundleIdentifier, key, fallback);
}


void open_page(const char* url) {
  std::error_code error;
  // A page that cannot be opened is only logged.
  if (!platform::workspace::open_url(url, error)) {
    KEPLogAlways("Open the page '%s' failed: %s", url, error.message().c_str());
  }
}

// White, under everything else of a face, inside a grey edge: the borderless card must show
// where it ends over a white window behind it.
class AboutBackground : public platform::ui::View {
 public:
  using View::View;
  void draw(platform::gfx::Canvas& canvas) const override {
    canvas.fill(bounds(), {1, 1, 1, 1});
    const Rect edge = bounds();
    // The half-point offset keeps the 1-point stroke inside the bounds on whole pixels.
    canvas.stroke(Rect{edge.x + 0.5, edge.y + 0.5, edge.width - 1, edge.height - 1},
                  {0.55, 0.55, 0.55, 1}, 1);
  }

 protected:
  const char* kind() const override { return "background"; }
};

std::unique_ptr<platform::ui::Button> push_button(Rect frame, const char* key,
                                                  const char* fallback,
                                                  std::function<void()> action) {
  auto button = std::make_unique<platform::ui::Button>(frame, localized(key, fallback));
  // The action is moved into the button's handler, which ignores the sender.
  button->set_action([action = std::move(action)](platform::ui::Button&) { action(); });
  return button;
}

}  // namespace

// Needs exactly four blank-separated fields and joins the first three with dots. "12 10 345
// build-2024-release-candidate" gives "12.10.345 build-2024-release-candidate". A missing file,
// invalid UTF-8, another field count, or a doubled blank (which makes an empty field) gives
// kUnknownVersion.
std::string KEPVersionString(const std::filesystem::path& resources) {
  std::optional<std::string> text = read_resource(resources, "kepver.txt");
  if (!text || !platform::text::is_valid_utf8(*text)) return kUnknownVersion;
  while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t blank = text->find(' ', start);
    // On the last field blank is npos, so the length wraps and substr takes the rest of the text.
    parts.push_back(text->substr(start, blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  if (parts.size() != 4) return kUnknownVersion;
  return parts[0] + "." + parts[1] + "." + parts[2] + " " + parts[3];
}

std::string KEPCreditsText(const std::filesystem::path& resources) {
  // Credits come from ack.rtf as plain text; an unreadable, unconvertible or empty file falls back
  // to the built-in names, one per line.
  if (std::optional<std::string> rtf = read_resource(resources, "ack.rtf")) {
    if (std::optional<std::string> text = platform::rtf_plain_text(*rtf); text && !text->empty()) {
      return *text;
    }
  }
  std::string credits;
  for (const char* const* name = kBuiltInCredits; *name != nullptr; ++name) {
    credits += *name;
    credits += "\n";
  }
  return credits;
}

KEPAbout::KEPAbout(platform::RunLoop& loop, platform::ui::WindowRegistry* registry,
                   const std::filesystem::path& resources)
    : registry_(registry),
      about_window_(std::make_unique<KEPAboutFace>("about", kFaceFrame)),
      ack_window_(std::make_unique<KEPAboutFace>("ack", kFaceFrame)) {
  about_window_->set_title(localized("ABOUT_TITLE", "About"));
  ack_window_->set_title(localized("ABOUT_TITLE", "About"));
  // Both faces are built before the flipping window exists; FlippingWindow::create reuses a window
  // that already exists.
  buildFront(resources);
  buildBack(resources);
  FlippingWindow::create(loop);
  // The keyboard: Return takes a face's default button, Escape puts the card away.
  about_window_->setKeyHandler([this](std::string_view characters) {
    // On the front, both Return (the OK button) and Escape close the card; any other key is left
    // unhandled.
    if (characters != "\r" && characters != "\x1b") return false;
    closeAbout();
    return true;
  });
  ack_window_->setKeyHandler([this](std::string_view characters) {
    // On the back, Return flips to the front like Back, while Escape only hides the back without
    // flipping.
    if (characters == "\r") {
      showBackAbout();
    } else if (characters == "\x1b") {
      ack_window_->order_out();
      KEPDisplayWindow(*ack_window_);
    } else {
      return false;
    }
    return true;
  });
  if (registry_ != nullptr) {
    registry_->add(*about_window_);
    registry_->add(*ack_window_);
  }
}

KEPAbout::~KEPAbout() {
  if (registry_ != nullptr) {
    registry_->remove(*about_window_);
    registry_->remove(*ack_window_);
  }
  // Releases the shared flipping window, even if another KEPAbout still uses it.
  FlippingWindow::releaseFlippingWindow();
}

void KEPAbout::buildFront(const std::filesystem::path& resources) {
  // Coordinates grow upward from the face's bottom-left, so the name sits at the top and the
  // buttons at the bottom.
  auto root = std::make_unique<AboutBackground>(kFaceFrame);
  auto name = std::make_unique<platform::ui::TextField>(
      Rect{20, 170, 320, 24}, localized("ABOUT_PRODUCT", "KEP Pinyin Input Method"));
  name->set_font(platform::ui::system_font(16));
  root->add_subview(std::move(name));
  // version_string_ points into the subview owned by root; it starts at kUnknownVersion before the
  // real text is set.
  version_string_ = &root->add_subview(std::make_unique<platform::ui::TextField>(
      Rect{20, 145, 320, 20}, kUnknownVersion));
  version_string_->set_identifier("version");
  version_string_->set_text(KEPVersionString(resources));

  link_field_1_ = &root->add_subview(std::make_unique<LinkFieldView>(Rect{20, 90, 320, 18}));
  link_field_1_->set_identifier("blog");
  link_field_1_->setText(localized("GOTO_BLOG", "Visit the blog"));
  link_field_1_->setAction([this] { gotoBlog(); });
  link_field_2_ = &root->add_subview(std::make_unique<LinkFieldView>(Rect{20, 66, 320, 18}));
  link_field_2_->set_identifier("donate");
  link_field_2_->setText(localized("DONATE_ME", "Support the project"));
  link_field_2_->setAction([this] { donate(); });

  root->add_subview(push_button({170, 14, 90, 26}, "ABOUT_CREDITS", "Credits",
                                [this] { showAck(); }))
      .set_identifier("credits");
  root->add_subview(push_button({266, 14, 80, 26}, "ABOUT_OK", "OK", [this] { closeAbout(); }))
      .set_identifier("ok");
  about_window_->set_content_view(std::move(root));
}

void KEPAbout::buildBack(const std::filesystem::path& resources) {
  auto root = std::make_unique<AboutBackground>(kFaceFrame);
  // The credits view is read-only and holds at most the text that KEPCreditsText returns.
  ack_view_ = &root->add_subview(std::make_unique<platform::ui::TextView>(Rect{20, 50, 320, 155}));
  ack_view_->set_identifier("credits");
  ack_view_->set_editable(false);
  ack_view_->set_text(KEPCreditsText(resources));
  root->add_subview(push_button({266, 14, 80, 26}, "ABOUT_BACK", "Back",
                                [this] { showBackAbout(); }))
      .set_identifier("back");
  ack_window_->set_content_view(std::move(root));
}

void KEPAbout::showAbout() {
  // Centres the front face on the main screen and raises it 50 points. A 1000 x 800 screen and a
  // 360 x 220 face give the origin (320, 340). Both faces take the pop-up menu level, and the flip
  // copies that level from the face it turns to.
  const Rect screen = platform::ui::main_screen().frame;
  const Rect face = about_window_->frame();
  about_window_->set_level(platform::ui::kPopUpMenuWindowLevel);
  ack_window_->set_level(platform::ui::kPopUpMenuWindowLevel);
  about_window_->set_frame_origin({screen.x + (screen.width - face.width) * 0.5,
                                   screen.y + (screen.height - face.height) * 0.5 + 50});
  about_window_->make_key_and_order_front();
  KEPDisplayWindow(*about_window_);
}

// A forward turn goes from the front to the credits, and showBackAbout turns backward.
void KEPAbout::showAck() { flipToShowWindow(*about_window_, *ack_window_, true); }

void KEPAbout::showBackAbout() { flipToShowWindow(*ack_window_, *about_window_, false); }

void KEPAbout::closeAbout() {
  // Escape closes it with every composition it ends: only a shown face is written again.
  if (!about_window_->is_visible()) return;
  // Only the front face is hidden; a back face left on screen stays as it is.
  about_window_->order_out();
  KEPDisplayWindow(*about_window_);
}

// Both links open their page through the workspace; a failure is only logged.
void KEPAbout::gotoBlog() { open_page(kBlogPage); }

void KEPAbout::donate() { open_page(kDonatePage); }

}  // namespace imkkep
