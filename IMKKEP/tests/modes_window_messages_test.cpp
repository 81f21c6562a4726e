// The candidate window's messages back to the server: they act only on the live active
// controller, and every length they carry is checked before it is used.
#include <thread>

#include "CoreSource/record/conversation.h"
#include "CoreSource/record/engine_globals.h"
#include "candidatewindow/protocol/ComData.h"
#include "IMKKEP/base/KEPInputMenu.h"
#include "IMKKEP/engine/KEPInputModes.h"
#include "IMKKEP/companions/KEPMessageReceive.h"
#include "IMKKEP/tests/host_window_fixture.h"
#include "modes_fixture.h"
#include "platform/ports.h"

namespace keyroad_test {
namespace {

namespace plist = platform::plist;

// Wraps raw bytes as a plist Data value, so keys and texts travel as bytes rather than as plist
// strings.
plist::Value data_of(std::string_view bytes) {
  return plist::Value(plist::Data(bytes.begin(), bytes.end()));
}

// A V-mode choice as the window sends it: the entry's key and its texts.
std::string vmode_choice(std::optional<std::string> key, std::vector<std::string> texts) {
  // KEY is left out when no key is given, which builds a choice without one. VALUE is always set,
  // even to an empty array.
  kepcandidate::ComData payload;
  if (key) payload.setObject(data_of(*key), "KEY");
  plist::Array values;
  for (const std::string& text : texts) values.push_back(data_of(text));
  payload.setObject(std::move(values), "VALUE");
  // Returns the serialized ComData bytes, the form KEPHandleWindowMessage takes.
  return payload.data();
}

// The keys typed so far: the first inoff bytes of inbuf, taken by length rather than up to a NUL.
std::string typed(const ime_conversation_t* c) { return std::string(c->inbuf, c->inoff); }

// Counts the recorded messages with the given id, used to spot a change echoed back to the window.
std::size_t count_of(const std::vector<host_test::WindowMessage>& messages, std::int32_t id) {
  std::size_t n = 0;
  for (const host_test::WindowMessage& message : messages) n += message.id == id ? 1 : 0;
  return n;
}

// The click arrives through the server's port rather than a direct call to KEPHandleWindowMessage,
// so the path from the port to the active conversation is covered as well.
TEST_F(ModesTest, AStatusClickOnTheServersPortChangesTheActiveConversationWithoutAnEcho) {
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  ime_conversation_t* c = controller.conversation();
  ASSERT_EQ(c->roman_mode, 0);
  host_test::FakeCandidateWindow window;
  ASSERT_TRUE(window.serving());
  // The engine host serves the server's port on its loop.

  kepcandidate::ComData click;
  plist::Dictionary status;
  status.set("ENGLISH", true);
  status.set("TRADITIONAL", true);
  click.setObject(std::move(status), "STATUS");
  // Starts as a failure, so a port that never opens fails the assertion below.
  platform::ports::SendStatus sent = platform::ports::SendStatus::SendTimeout;
  // The send waits for an answer that needs loop_ running on this thread, so it runs on another
  // thread. The port name ends in this process's pid, so it reaches the server inside the test.
  std::thread sender([&] {
    std::error_code error;
    auto port = platform::ports::RemotePort::open(
        "com.corvana.inputmethod.kep.imkcandishow." + std::to_string(getpid()), error);
    if (port) {
      sent = port->send(113, click.data(), std::chrono::seconds(20), std::chrono::seconds(20))
                 .status;
    }
    // Queued onto the loop so it is stopped on its own thread once the send has returned, whether
    // or not the send succeeded.
    loop_.perform([this] { loop_.stop(); });
  });
  // Sixty seconds covers both twenty-second timeouts of the send, so the sender, not this limit,
  // normally ends the run.
  loop_.run_for(std::chrono::seconds(60));  // the sender stops it when done
  sender.join();
  ASSERT_EQ(sent, platform::ports::SendStatus::Success);

  EXPECT_EQ(c->roman_mode, 1);
  EXPECT_NE(c->mode & IME_MODE_TRADITIONAL, 0u);
  EXPECT_TRUE(imkkep::KEPMenuItemOn(imkkep::kMenuRoman));
  EXPECT_TRUE(imkkep::KEPMenuItemOn(imkkep::kMenuTradOutput));
  // No message with the click's id goes back to the window, so a change the window made is not
  // sent back to it.
  EXPECT_EQ(count_of(window.settled(), 113), 0u) << "the window's own change came back";
  EXPECT_EQ(imkkep::gServerRun.update_flag, 1);
}

TEST_F(ModesTest, WindowMessagesWithoutAnActiveControllerAreDropped) {
  set_setting("VMode", true);
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  type(controller, client, "v");
  ASSERT_NE(controller.conversation()->mode & IME_MODE_V, 0u);
  // After this no controller is active, while the conversation and its V-mode keys remain to
  // compare against.
  controller.deactivateServer(client, platform::imk::DeactivationReason::FocusMoved, "");
  ime_conversation_t* c = controller.conversation();
  const std::string before = typed(c);

  kepcandidate::ComData click;
  plist::Dictionary status;
  status.set("ENGLISH", true);
  click.setObject(std::move(status), "STATUS");
  // One message of each kind is sent: status, V-mode choice and V-mode text. None may change
  // roman_mode or the typed keys.
  imkkep::KEPHandleWindowMessage(113, click.data());
  imkkep::KEPHandleWindowMessage(115, vmode_choice("ab", {"x"}));
  imkkep::KEPHandleWindowMessage(256, "000000006%V%abc");
  EXPECT_EQ(c->roman_mode, 0);
  EXPECT_EQ(typed(c), before);
}

// A 254-byte key is taken after "v" and a 255-byte one is refused, so the limit lies between them.
// A conversation not in V-mode refuses even a two-byte key.
TEST_F(ModesTest, AVModeChoiceNeedsVModeAndKeysThatFit) {
  struct Case {
    const char* before;  // keys typed first
    std::size_t key_bytes;
    bool taken;
  } cases[] = {
      {"v", 2, true},
      {"v", 254, true},
      {"v", 255, false},
      {"v", 1000, false},
      {"ni", 2, false},  // not in V-mode
  };
  set_setting("VMode", true);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.before) + " " + std::to_string(k.key_bytes));
    FakeClient client;
    imkkep::KEPInputController& controller = open(client);
    type(controller, client, k.before);
    ime_conversation_t* c = controller.conversation();
    // Only the "v" cases are in V-mode, which the taken flags rely on.
    ASSERT_EQ((c->mode & IME_MODE_V) != 0, std::string(k.before) == "v");
    const std::string before = typed(c);
    const std::string key(k.key_bytes, 'k');
    imkkep::KEPHandleWindowMessage(115, vmode_choice(key, {"★", "☆"}));
    // A taken key follows the "v", as "vkk" for a two-byte key. A refused one leaves the keys as
    // they were.
    EXPECT_EQ(typed(c), k.taken ? "v" + key : before);
    if (k.taken) {
      // The cursor sits after the key and its leading "v": 3 for a two-byte key.
      EXPECT_EQ(c->curpos, key.size() + 1);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(c->outbuf), c->outlen), "v" + key);
      ASSERT_GE(c->ncand, 1);
      // The first VALUE text becomes the first candidate.
      EXPECT_STREQ(reinterpret_cast<const char*>(c->cands[0].hz), "★");
    }
    controller.deactivateServer(client, platform::imk::DeactivationReason::FocusMoved, "");
  }
}

// The data is a nine-character count, then "%V%" and the text. The count covers "%V%" and the
// text, so "000000006%V%abc" is 3 + 3 and gives "vabc", and leading spaces in the count are
// accepted. A count other than the bytes that follow (100 or 3 for six), a non-digit, another
// separator, data shorter than the count field, or text too long for the keys is refused.
TEST_F(ModesTest, VModeTextFromTheWindowIsTakenOnlyWhenItsLengthIsTrue) {
  struct Case {
    std::string data;
    const char* typed_after;  // nullptr: left as it was
  } cases[] = {
      {"000000006%V%abc", "vabc"},
      {"        5%V%ab", "vab"},
      {"000000100%V%abc", nullptr},   // claims more than it carries
      {"000000003%V%abc", nullptr},   // shorter than the four bytes it counts
      {"999999999%V%abc", nullptr},
      {"00000000x%V%abc", nullptr},
      {"000000006-V-abc", nullptr},
      {"0000", nullptr},
      {"000000300%V%" + std::string(300, 'a'), nullptr},  // more than the keys can hold
  };
  set_setting("VMode", true);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.data.substr(0, 20));
    FakeClient client;
    imkkep::KEPInputController& controller = open(client);
    type(controller, client, "v");
    ime_conversation_t* c = controller.conversation();
    ASSERT_NE(c->mode & IME_MODE_V, 0u);
    imkkep::KEPHandleWindowMessage(256, k.data);
    // Accepted text follows the typed "v". Refused data leaves only "v".
    EXPECT_EQ(typed(c), k.typed_after ? k.typed_after : "v");
    controller.deactivateServer(client, platform::imk::DeactivationReason::FocusMoved, "");
  }
}

}  // namespace
}  // namespace keyroad_test
