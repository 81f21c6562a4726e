// Process-wide state of the input-method server, in two structs by lifetime: what lasts as long
// as the process, and what one run of the engine holds. Everything here is touched on the
// server's run-loop thread only; `gServer.handle_locker` brackets each key so that port messages
// and notifications handled on the same loop never meet a half-done key.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

struct ime_conversation_t;

namespace imkkep {

// The server bundle: its resources, strings and companions are looked up by this identifier.
inline constexpr const char* kServerBundleIdentifier = "com.corvana.inputmethod.IMKKEP";

class KEPConvertEngine;
class KEPInputController;

// One conversation per input controller, by the conversation's address; the reload walks it
// to see whether any composition still shows candidates.
struct ConversationHandle {
  ime_conversation_t* convs = nullptr;  // not owned
};

// The input state one application had when it lost the keyboard.
struct AppInputState {
  std::uint32_t iflag = 0;
  std::uint32_t sflag = 0;
  std::int32_t switch_flag = 0;
  std::int32_t full_width_char = 0;
  std::int32_t full_width_punct = 0;
  std::int32_t full_width_space = 0;
  std::int32_t roman_mode = 0;
};

// Key codes the server never handles (F1-F15, Help, Home, End): 1 at their index.
inline constexpr int kUnprocessedKeyCount = 512;
inline constexpr std::array<int, kUnprocessedKeyCount> kUnprocessedKeys = [] {
  std::array<int, kUnprocessedKeyCount> keys{};
  for (int code :
       {96, 97, 98, 99, 100, 101, 103, 105, 107, 109, 111, 113, 114, 115, 118, 119, 120, 122}) {
    keys[code] = 1;
  }
  return keys;
}();
// Closing bracket to its opening partner, for bracket pairing.
extern const std::map<std::string, std::string> kMatchingCode;

// What the server holds for as long as it runs. Set by main (the engine host), the reload (the
// switch key), the debug switch of the data folder and the activation (silent mode).
struct ServerState {
  // The engine host, owned by main; nullptr when start-up failed, and every key then goes to
  // the client.
  KEPConvertEngine* convert_engine = nullptr;
  std::mutex handle_locker;
  // 1 when the data folder holds "__debug": the server then logs its informational lines.
  int log_flag = 0;
  // The modifier flag that switches between Chinese and English (Caps Lock or Shift; 0xffff for
  // none), from the reload.
  int switch_mode = 0xffff;
  // 1 while the active application types only English: set at activation from the silent list,
  // toggled from the menu.
  int silent_mode = 0;
  // Told after each key event a controller was asked about, with its answer ready to go back;
  // start-up work that must not delay the first key waits for it. Empty: nobody listens.
  std::function<void()> key_answered;
};

// What one run of the engine holds, from its start (IMEInit, through KEPResetServerState) to
// its exit; every start begins it afresh from these defaults.
struct ServerRunState {
  // One conversation per input controller, by the conversation's address.
  std::map<std::uintptr_t, ConversationHandle> convs_table;
  // The input state of each application that lost the keyboard, by its path.
  std::map<std::string, AppInputState> app_state;
  // 1 until the reload has read the dictionaries again.
  int dict_needs_update = 1;
  // 0 while a status change from the candidate window is applied, so it is not echoed back,
  // and while an activation sets the modes its own message carries.
  std::uint8_t update_flag = 1;
  // The page keys (PageUpMask, PageDownMask), from the reload.
  int pageup_mask = 7;
  int pagedown_mask = 7;
  // Keys handed to the engine, wrapping to 0 after 10000.
  int input_count = 0;
  // The controller last activated, the active application's path and its processor type.
  KEPInputController* active_session = nullptr;
  std::string current_process_name;
  std::int32_t active_arch = 0x1000007;
};

extern ServerState gServer;
extern ServerRunState gServerRun;

// Begins gServerRun afresh: no controllers or applications known, the counters at their start.
void KEPResetServerState();

}  // namespace imkkep
