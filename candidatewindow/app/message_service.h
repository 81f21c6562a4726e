// The window program's port: the server's messages arrive on it and go to the controller on the
// main run loop, never answered. The windows display once the messages waiting on the port have
// been applied, one loop turn later: at full typing speed several pages wait, and only the last
// one is displayed. Pictures are paced (picture_pacer.h): a page that comes within a display
// refresh of the last picture writes its state at once and is drawn when the refresh is due,
// unless a later page has replaced it by then.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>

#include "candidatewindow/app/candidate_controller.h"
#include "candidatewindow/app/picture_memory.h"
#include "candidatewindow/app/picture_pacer.h"
#include "platform/gfx/fonts.h"
#include "platform/idle_release.h"
#include "platform/ports.h"
#include "platform/runloop.h"

namespace kepcandidatewindow {

class MessageService {
 public:
  // The clock the pacing reads; tests set their own to place pages inside or outside a refresh.
  using ClockReading = std::function<PicturePacer::Clock::time_point()>;

  MessageService(CandidateController& controller, platform::RunLoop& loop,
                 ClockReading clock = PicturePacer::Clock::now)
      : controller_(controller),
        loop_(loop),
        clock_(std::move(clock)),
        at_rest_(loop, platform::kRestAfterRequests, [] {
          givePictureMemoryBack();
          platform::gfx::release_font_file_pages();
        }) {}
  ~MessageService();
  MessageService(const MessageService&) = delete;
  MessageService& operator=(const MessageService&) = delete;

  // Applies one message and makes sure the windows display after the loop's current turn.
  void receive(std::int32_t id, std::string_view payload);

 private:
  friend std::unique_ptr<MessageService> registerMessageService(CandidateController&,
                                                                platform::RunLoop&,
                                                                std::error_code&, ClockReading);
  // After the messages waiting together: the states now, the pictures now or when due.
  void displayWaiting();
  void drawPictures();

  CandidateController& controller_;
  platform::RunLoop& loop_;
  ClockReading clock_;
  PicturePacer pacer_;
  platform::RunLoop::SourceId display_timer_ = 0;
  platform::RunLoop::SourceId picture_timer_ = 0;
  // The picture memory kept while pages come, and the font pages drawn, go back once they stop.
  platform::IdleRelease at_rest_;
  std::unique_ptr<platform::ports::LocalPort> port_;
};

// nullptr with `error` set when the port cannot be served (std::errc::address_in_use when
// another copy of the program serves it).
std::unique_ptr<MessageService> registerMessageService(
    CandidateController& controller, platform::RunLoop& loop, std::error_code& error,
    MessageService::ClockReading clock = PicturePacer::Clock::now);

}  // namespace kepcandidatewindow
