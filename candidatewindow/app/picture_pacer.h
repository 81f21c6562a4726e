// When the windows may draw their pictures: at typing speed the server sends pages faster than
// a screen shows them, and drawing each costs the program more than everything else it does.
// A picture is drawn at most once per interval (a display refresh); pages in between only
// write their state, and the latest page is drawn when the interval is over.
#pragma once

#include <chrono>
#include <optional>

namespace kepcandidatewindow {

class PicturePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kInterval = std::chrono::milliseconds(16);

  // When a picture may be drawn: `now` when it may at once, else the end of the interval
  // that began with the last picture drawn.
  Clock::time_point nextPicture(Clock::time_point now) const {
    if (!lastPicture_ || now - *lastPicture_ >= kInterval) return now;
    return *lastPicture_ + kInterval;
  }
  void pictureDrawn(Clock::time_point now) { lastPicture_ = now; }

 private:
  std::optional<Clock::time_point> lastPicture_;
};

}  // namespace kepcandidatewindow
