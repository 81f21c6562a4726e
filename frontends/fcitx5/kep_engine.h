// The system's input method inside fcitx5: an engine addon on the shared desktop session. One
// server context per fcitx5 input context (its state a property of the context, ended with it),
// the program fcitx5 names for it in the hello; keys, focus, reset and the caret go through
// the session, and what the server shows comes back as the context's client preedit, commits,
// fcitx5's own candidate list and the input method's menu actions.
#pragma once

#include <fcitx-utils/event.h>
#include <fcitx-utils/handlertable.h>
#include <fcitx/action.h>
#include <fcitx/addoninstance.h>
#include <fcitx/event.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/inputcontextproperty.h>
#include <fcitx/inputmethodengine.h>
#include <fcitx/instance.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/desktop_session.h"
#include "platform/desktop/loop_sources.h"

namespace kep_fcitx5 {

class KepEngine final : public fcitx::InputMethodEngineV2, private platform::imk::DesktopSink {
 public:
  KepEngine(fcitx::Instance* instance, const platform::imk::DesktopOptions& options);
  ~KepEngine() override;

  void keyEvent(const fcitx::InputMethodEntry& entry, fcitx::KeyEvent& event) override;
  void activate(const fcitx::InputMethodEntry& entry, fcitx::InputContextEvent& event) override;
  void deactivate(const fcitx::InputMethodEntry& entry, fcitx::InputContextEvent& event) override;
  void reset(const fcitx::InputMethodEntry& entry, fcitx::InputContextEvent& event) override;

 private:
  // What the addon keeps of one fcitx5 input context for as long as fcitx5 keeps it: the
  // session's id for it. Its end (fcitx5 destroying the context, or the addon ending) ends the
  // session's context.
  class ContextState final : public fcitx::InputContextProperty {
   public:
    ContextState(KepEngine& engine, platform::imk::DesktopSession& session, std::string id)
        : engine_(engine), session_(session), id_(std::move(id)) {}
    ~ContextState() override;
    const std::string& id() const { return id_; }

   private:
    KepEngine& engine_;
    platform::imk::DesktopSession& session_;
    std::string id_;
  };

  const std::string& id_of(fcitx::InputContext& context);
  void show_preedit(const platform::imk::Preedit& preedit) override;
  void commit_text(std::string_view text) override;
  void show_candidates(const platform::imk::CandidatePage& page) override;
  void focused_context_served() override { show_menu(); }

  // `context` has the focus in the session (it may get keys before fcitx5 activates it).
  void focus(fcitx::InputContext* context);
  // The focused context loses the focus; the marked text it shows is committed to it when
  // `keep_shown_text` (fcitx5 does that itself at a focus change).
  void unfocus(fcitx::InputContext* context, bool keep_shown_text);
  fcitx::InputContext* focused_context() const;
  // The session's caret from where `context` says its caret is.
  void set_caret(const fcitx::InputContext& context);
  // Watches every connection of the session, and nothing else, from the event loop.
  void watch_connections();
  void show_menu();
  void clear_menu();
  void hide_page();
  // A candidate chosen in fcitx5's list: its selection key typed in `context`.
  void type_key(fcitx::InputContext* context, std::uint32_t keysym);
  // Runs `work` from the event loop once the current event is done: a menu action or candidate
  // being chosen must not be replaced while fcitx5 is still calling it.
  void defer(std::function<void()> work);

  fcitx::Instance* instance_;
  platform::imk::DesktopSession session_;
  // Each context's ContextState; unregistered in the destructor, while all it uses is alive.
  std::uint64_t contexts_made_ = 0;
  fcitx::FactoryFor<ContextState> contexts_;
  fcitx::TrackableObjectReference<fcitx::InputContext> focused_;
  // The marked text the focused context shows, committed to it when it loses the focus.
  std::string shown_preedit_;
  // The Caps Lock of the last key, kept by a key typed for a chosen candidate.
  std::uint32_t lock_state_ = 0;
  std::unique_ptr<fcitx::EventSourceTime> expiry_;
  // The watches of the session's connections and its deadline's timer, gone before the session.
  platform::imk::LoopSources<std::unique_ptr<fcitx::EventSource>> sources_;
  std::vector<std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>>> event_watchers_;
  std::vector<std::unique_ptr<fcitx::SimpleAction>> menu_actions_;
  bool page_shown_ = false;
  std::unique_ptr<fcitx::EventSource> deferred_source_;
  std::vector<std::function<void()>> deferred_;
};

}  // namespace kep_fcitx5
