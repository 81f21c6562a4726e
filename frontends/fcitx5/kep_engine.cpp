/*
 * Runs the shared desktop session inside fcitx5's event loop. fcitx5's engine calls (activate,
 * deactivate, reset, keyEvent) become focus, reset and key calls on the session, and the session
 * answers through the DesktopSink methods, which show the preedit, commit text, list candidates
 * and build the menu on the focused context. After each call into the session, watch_connections
 * brings the loop's sources in line with the session's connections and deadline. Work that would
 * replace an action, candidate list or source while fcitx5 is still calling it is queued by defer
 * and runs afterwards. The focused context is held by a weak reference, so a destroyed context
 * reads as none.
 */
#include "kep_engine.h"

#include <fcitx-utils/utf8.h>
#include <fcitx/inputpanel.h>
#include <fcitx/statusarea.h>
#include <fcitx/userinterfacemanager.h>

#include <chrono>
#include <utility>

#include "fcitx_actions.h"
#include "fcitx_candidates.h"
#include "fcitx_keys.h"
#include "platform/desktop/candidate_click.h"
#include "platform/imk/candidate_page.h"

namespace kep_fcitx5 {
namespace {

using Clock = platform::imk::DesktopSession::Clock;

// The idle check interval in microseconds, the unit fcitx5's time events count in.
constexpr std::uint64_t kExpiryMicroseconds =
    std::chrono::microseconds(platform::imk::kIdleCheckInterval).count();

fcitx::Text preedit_text(const platform::imk::Preedit& preedit) {
  fcitx::Text text;
  // An empty preedit gives an empty text with no cursor set.
  if (preedit.text.empty()) return text;
  using platform::imk::Underline;
  fcitx::TextFormatFlags format;
  if (preedit.underline != Underline::None) format |= fcitx::TextFormatFlag::Underline;
  // fcitx5 has no thick underline: the converted part is highlighted instead.
  if (preedit.underline == Underline::Thick) format |= fcitx::TextFormatFlag::HighLight;
  text.append(preedit.text, format);
  // fcitx5's cursor counts bytes.
  text.setCursor(static_cast<int>(
      fcitx::utf8::ncharByteLength(preedit.text.begin(), preedit.cursor)));
  return text;
}

}  // namespace

KepEngine::KepEngine(fcitx::Instance* instance, const platform::imk::DesktopOptions& options)
    : instance_(instance),
      session_(options, *this),
      contexts_([this](fcitx::InputContext&) {
        // Each new context takes the next number of a counter that only rises, so ids are not
        // reused within one engine: fcitx5-1, fcitx5-2, and so on.
        return new ContextState(*this, session_, "fcitx5-" + std::to_string(++contexts_made_));
      }),
      sources_(
          [this](int fd) -> std::unique_ptr<fcitx::EventSource> {
            // One watch per session descriptor: readiness, an error or a hangup all let the
            // session serve what is pending.
            return instance_->eventLoop().addIOEvent(
                fd, {fcitx::IOEventFlag::In, fcitx::IOEventFlag::Err, fcitx::IOEventFlag::Hup},
                [this](fcitx::EventSourceIO*, int, fcitx::IOEventFlags) {
                  session_.serve_pending(Clock::now());
                  // The watch of this descriptor may go there: after this callback.
                  defer([this] { watch_connections(); });
                  return true;
                });
          },
          [this](std::chrono::microseconds delay) -> std::unique_ptr<fcitx::EventSource> {
            return instance_->eventLoop().addTimeEvent(
                CLOCK_MONOTONIC, fcitx::now(CLOCK_MONOTONIC) + static_cast<std::uint64_t>(delay.count()), 0,
                [this](fcitx::EventSourceTime*, std::uint64_t) {
                  session_.tick(Clock::now());
                  // This source is replaced there: after this callback.
                  defer([this] { watch_connections(); });
                  return true;
                });
          }) {
  // A timer of its own for expiring idle contexts: setNextInterval moves its time on by the
  // interval and setOneShot enables it for one more firing, so it keeps firing every interval
  // while the engine lives.
  expiry_ = instance_->eventLoop().addTimeEvent(
      CLOCK_MONOTONIC, fcitx::now(CLOCK_MONOTONIC) + kExpiryMicroseconds, 0,
      [this](fcitx::EventSourceTime* source, std::uint64_t) {
        session_.expire_idle(Clock::now());
        watch_connections();
        source->setNextInterval(kExpiryMicroseconds);
        source->setOneShot();
        return true;
      });
  // From here on fcitx5 gives each input context a ContextState made by the factory above.
  instance_->inputContextManager().registerProperty("kepContext", &contexts_);
  // The session's context ends with the property (ContextState); the focus goes first, while
  // the context can still be shown to.
  event_watchers_.push_back(instance_->watchEvent(
      fcitx::EventType::InputContextDestroyed, fcitx::EventWatcherPhase::PreInputMethod,
      [this](fcitx::Event& event) {
        fcitx::InputContext* context = static_cast<fcitx::InputContextEvent&>(event).inputContext();
        // Only the focused context holds a page, a menu or a shown preedit, so the end of any
        // other context needs nothing here.
        if (context == focused_context()) {
          // Nobody is left to show the marked text: the server's composition goes with it.
          hide_page();
          clear_menu();
          shown_preedit_.clear();
          // Dropping the watch makes focused_context() null, so later sink calls show nothing.
          focused_.unwatch();
        }
      }));
  // The application tells where its caret is after it showed a key's marked text: the first
  // composition of a context went with none.
  event_watchers_.push_back(instance_->watchEvent(
      fcitx::EventType::InputContextCursorRectChanged, fcitx::EventWatcherPhase::Default,
      [this](fcitx::Event& event) {
        fcitx::InputContext* context = static_cast<fcitx::InputContextEvent&>(event).inputContext();
        // The session has one caret, the focused context's; caret moves of other contexts are
        // ignored.
        if (context != focused_context()) return;
        set_caret(*context);
        // As after every call into the session, the loop's sources are brought in line with it.
        watch_connections();
      }));
}

KepEngine::~KepEngine() {
  // Page and menu are cleared first, while the focus is still held, because both are removed from
  // the focused context.
  hide_page();
  clear_menu();
  event_watchers_.clear();
  // The contexts' states end the session's contexts, showing nothing more.
  focused_.unwatch();
  // Unregistering ends every ContextState, each forgetting its id in the session while session_ is
  // still alive.
  contexts_.unregister();
}

KepEngine::ContextState::~ContextState() {
  // Once the session has dropped the context, the loop's sources are resynced so that they match
  // what the session still has.
  session_.forget(id_);
  engine_.watch_connections();
}

const std::string& KepEngine::id_of(fcitx::InputContext& context) {
  // The id is kept in the context's ContextState, the property made by the factory registered in
  // the constructor.
  return context.propertyFor(&contexts_)->id();
}

fcitx::InputContext* KepEngine::focused_context() const { return focused_.get(); }

void KepEngine::focus(fcitx::InputContext* context) {
  fcitx::InputContext* previous = focused_context();
  // `context` must not be null. Nothing changes when it is already focused here and the session
  // agrees; if the session names another id, it is focused again in full.
  if (previous == context && session_.focused() == id_of(*context)) return;
  // With false, the previous context's shown text is not committed here.
  if (previous != nullptr) unfocus(previous, false);
  focused_ = context->watch();
  // The new context starts out showing none of this engine's marked text.
  shown_preedit_.clear();
  session_.focus_in(id_of(*context), context->program(), Clock::now());
  watch_connections();
}

void KepEngine::unfocus(fcitx::InputContext* context, bool keep_shown_text) {
  // Only the focused context can be unfocused; a null or stale context is ignored.
  if (context == nullptr || context != focused_context()) return;
  hide_page();
  clear_menu();
  // The server's composition is discarded; the marked text the application shows stays in it
  // as text, as a framework commits it when the focus moves, and goes to no other window.
  session_.focus_out(Clock::now());
  focused_.unwatch();
  // The shown text is taken out whatever `keep_shown_text` says, so it is empty afterwards either
  // way.
  const std::string kept = std::exchange(shown_preedit_, {});
  if (keep_shown_text && !kept.empty()) {
    // Both preedit places are emptied before the commit, so that the committed text does not also
    // stay shown as marked text.
    context->inputPanel().setClientPreedit({});
    context->inputPanel().setPreedit({});
    context->updatePreedit();
    context->commitString(kept);
  }
  watch_connections();
}

void KepEngine::activate(const fcitx::InputMethodEntry&, fcitx::InputContextEvent& event) {
  focus(event.inputContext());
}

void KepEngine::deactivate(const fcitx::InputMethodEntry&, fcitx::InputContextEvent& event) {
  // At a focus change fcitx5 commits the client preedit itself (or the client does, one that
  // says so); when another input method is chosen nobody does.
  unfocus(event.inputContext(),
          event.type() == fcitx::EventType::InputContextSwitchInputMethod);
}

void KepEngine::reset(const fcitx::InputMethodEntry&, fcitx::InputContextEvent& event) {
  // A reset for a context that does not have the focus has nothing of this engine's to drop.
  if (event.inputContext() != focused_context()) return;
  // The client kept or dropped the preedit it showed: the server's composition and its list go
  // without reaching it.
  session_.reset();
  // The menu stays: only the composition and its candidate page go.
  hide_page();
  watch_connections();
}

void KepEngine::keyEvent(const fcitx::InputMethodEntry&, fcitx::KeyEvent& event) {
  fcitx::InputContext* context = event.inputContext();
  // A key can come before activate does: the context is focused on the spot.
  if (context != focused_context()) focus(context);
  // The caret travels with each key, so the server asks the application nothing.
  set_caret(*context);
  const fcitx::Key& key = event.rawKey();
  const std::uint32_t x_state = x_state_of(key.states());
  // Only the Lock bit is kept: kXLockMask or 0.
  lock_state_ = x_state & platform::imk::kXLockMask;
  // Releases go to the session too, with the keysym, the keycode and the X state.
  const bool handled = session_.key_event(static_cast<std::uint32_t>(key.sym()),
                                          static_cast<std::uint32_t>(key.code()), x_state,
                                          event.isRelease(), Clock::now());
  watch_connections();
  // A key the session did not handle goes on to the application.
  if (handled) event.filterAndAccept();
}

void KepEngine::set_caret(const fcitx::InputContext& context) {
  const fcitx::Rect& caret = context.cursorRect();
  // The rectangle is passed as fcitx5 reports it, left, top, width and height.
  session_.set_caret(caret.left(), caret.top(), caret.width(), caret.height());
}

void KepEngine::show_preedit(const platform::imk::Preedit& preedit) {
  fcitx::InputContext* context = focused_context();
  if (context == nullptr) return;
  shown_preedit_ = preedit.text;
  const fcitx::Text text = preedit_text(preedit);
  // With the Preedit capability the application draws the marked text inline, and updatePreedit
  // sends it there.
  if (context->capabilityFlags().test(fcitx::CapabilityFlag::Preedit)) {
    context->inputPanel().setClientPreedit(text);
    context->updatePreedit();
  } else {
    // An application that shows no marked text of its own: fcitx5's panel shows it.
    context->inputPanel().setPreedit(text);
    context->updateUserInterface(fcitx::UserInterfaceComponent::InputPanel);
  }
}

void KepEngine::commit_text(std::string_view text) {
  fcitx::InputContext* context = focused_context();
  // An empty commit is dropped; with no focused context the text goes nowhere.
  if (context != nullptr && !text.empty()) context->commitString(std::string(text));
}

// sync adds and removes loop sources until they match the session's connections and deadline at
// this moment.
void KepEngine::watch_connections() { sources_.sync(session_, Clock::now()); }

void KepEngine::show_menu() {
  // The menu is built afresh each time; the old actions are unregistered and freed first.
  clear_menu();
  fcitx::InputContext* context = focused_context();
  if (context == nullptr) return;
  // The callback only queues work, because the work calls show_menu, which destroys the action
  // fcitx5 is still activating.
  menu_actions_ = actions_for_menu(session_.menu(), [this](fcitx::InputContext* chosen, int tag) {
    // A weak reference: if the context is gone, or was null, by the time the work runs, the item
    // is still invoked, on whatever has the focus.
    fcitx::TrackableObjectReference<fcitx::InputContext> in;
    if (chosen != nullptr) in = chosen->watch();
    defer([this, in, tag] {
      if (in.get() != nullptr && in.get() != focused_context()) focus(in.get());
      session_.invoke_menu_item(tag);
      // Invoking an item can change a mode's check mark, so the menu is rebuilt to show it.
      show_menu();
      watch_connections();
    });
  });
  fcitx::UserInterfaceManager& interface = instance_->userInterfaceManager();
  for (std::size_t i = 0; i < menu_actions_.size(); ++i) {
    // Each action is named by its index (kep-menu-0, kep-menu-1, and so on); clear_menu frees the
    // names again.
    interface.registerAction("kep-menu-" + std::to_string(i), menu_actions_[i].get());
    context->statusArea().addAction(fcitx::StatusGroup::InputMethod, menu_actions_[i].get());
  }
  context->updateUserInterface(fcitx::UserInterfaceComponent::StatusArea);
}

void KepEngine::clear_menu() {
  // With no focused context the status area is left alone, but the actions are still unregistered
  // and freed.
  if (fcitx::InputContext* context = focused_context()) {
    context->statusArea().clearGroup(fcitx::StatusGroup::InputMethod);
    context->updateUserInterface(fcitx::UserInterfaceComponent::StatusArea);
  }
  for (const auto& action : menu_actions_) {
    instance_->userInterfaceManager().unregisterAction(action.get());
  }
  menu_actions_.clear();
}

void KepEngine::show_candidates(const platform::imk::CandidatePage& page) {
  fcitx::InputContext* context = focused_context();
  std::unique_ptr<fcitx::CommonCandidateList> list;
  if (context != nullptr) {
    // Without a focused context no list is built, so the page is hidden then.
    list = candidate_list_for(page, [this](fcitx::InputContext* chosen, std::uint32_t keysym) {
      type_key(chosen, keysym);
    });
  }
  // Null both when there is no context and when the page has no candidates.
  if (list == nullptr) {
    hide_page();
    return;
  }
  context->inputPanel().setCandidateList(std::move(list));
  // The page's position is shown above the list as auxiliary text.
  context->inputPanel().setAuxUp(fcitx::Text(platform::imk::candidate_page_position(page)));
  context->updateUserInterface(fcitx::UserInterfaceComponent::InputPanel);
  // page_shown_ lets hide_page skip the panel update when nothing is shown.
  page_shown_ = true;
}

void KepEngine::hide_page() {
  fcitx::InputContext* context = focused_context();
  // With no focused context page_shown_ is left as it is.
  if (!page_shown_ || context == nullptr) return;
  page_shown_ = false;
  context->inputPanel().setCandidateList(nullptr);
  context->inputPanel().setAuxUp({});
  context->updateUserInterface(fcitx::UserInterfaceComponent::InputPanel);
}

void KepEngine::type_key(fcitx::InputContext* context, std::uint32_t keysym) {
  fcitx::TrackableObjectReference<fcitx::InputContext> in;
  if (context != nullptr) in = context->watch();
  // Deferred, because typing the key can replace the list whose word is being selected.
  defer([this, in, keysym] {
    fcitx::InputContext* chosen = in.get();
    // The context went before the work ran: the key is dropped.
    if (chosen == nullptr) return;
    if (chosen != focused_context()) focus(chosen);
    // The key is typed with the Caps Lock state of the last real key, from lock_state_.
    platform::imk::type_selection_key(session_, keysym, lock_state_, Clock::now());
    watch_connections();
  });
}

// Work queued during one event runs together from a single defer source; a later call enables that
// source again with setOneShot instead of adding another.
void KepEngine::defer(std::function<void()> work) {
  deferred_.push_back(std::move(work));
  if (deferred_source_ != nullptr) {
    deferred_source_->setOneShot();
    return;
  }
  deferred_source_ = instance_->eventLoop().addDeferEvent([this](fcitx::EventSource*) {
    // The queue is taken out first: work that defers more lands in a fresh queue and runs when the
    // source fires next.
    std::vector<std::function<void()>> due = std::exchange(deferred_, {});
    for (const std::function<void()>& work : due) work();
    return true;
  });
}

}  // namespace kep_fcitx5
