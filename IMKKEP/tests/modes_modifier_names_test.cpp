// The names of the side-specific modifier keys, and the log line that names those held down.
#include "IMKKEP/controller/KEPHandleInput_keys.h"
#include "IMKKEP/base/server_state.h"
#include "modes_fixture.h"

namespace keyroad_test {
namespace {

// Usages 224 to 231 map to the eight side-specific names, with the left side first. Any other
// usage, below or above that range, gives "Unknown 0x" and its lowercase hex padded to two digits,
// so 0 reads "Unknown 0x00" while 0x1e3 keeps all three digits.
TEST(ModifierNamesTest, EachHidUsageOfAModifierKeyHasItsName) {
  const struct {
    int usage;
    const char* name;
  } cases[] = {
      {224, "Left Control"},  {225, "Left Shift"},  {226, "Left Alt"},
      {227, "Left Command"},  {228, "Right Control"}, {229, "Right Shift"},
      {230, "Right Alt"},     {231, "Right Command"}, {223, "Unknown 0xdf"},
      {232, "Unknown 0xe8"},  {0, "Unknown 0x00"},   {0x1e3, "Unknown 0x1e3"},
  };
  for (const auto& c : cases) EXPECT_EQ(imkkep::modifierKeyString(c.usage), c.name) << c.usage;
}

class ModifierNamesLogTest : public ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    // The handler writes lines only while log_flag is set, so without this there would be nothing
    // to check. TearDown sets it back to 0 so later tests run without logging.
    imkkep::gServer.log_flag = 1;
  }
  void TearDown() override {
    imkkep::gServer.log_flag = 0;
    ModesTest::TearDown();
  }
  // Matches a whole captured line exactly, not a prefix, so a missing full stop or a wrong order
  // of names fails.
  bool logged(const std::string& line) {
    return std::find(log_lines().begin(), log_lines().end(), line) != log_lines().end();
  }
};

TEST_F(ModifierNamesLogTest, AModifierChangeNamesTheKeysHeldDown) {
  using platform::imk::EventType;
  FakeClient client;
  imkkep::KEPInputController& controller = open(client);
  // Each case sets generic modifier flags and side bits. The names come from the side bits and
  // follow usage order, left before right, as Left Shift, Left Command, Right Control, Right
  // Command in the third case. That case names Right Control from kRightControlBit alone, with no
  // kControlFlag set.
  const struct {
    std::uint64_t flags;
    const char* line;
  } cases[] = {
      {platform::imk::kShiftFlag | platform::imk::kRightShiftBit,
       "Modifier keys down: Right Shift."},
      {platform::imk::kControlFlag | platform::imk::kOptionFlag |
           platform::imk::kLeftControlBit | platform::imk::kRightOptionBit,
       "Modifier keys down: Left Control, Right Alt."},
      {platform::imk::kCommandFlag | platform::imk::kShiftFlag | platform::imk::kLeftShiftBit |
           platform::imk::kLeftCommandBit | platform::imk::kRightCommandBit |
           platform::imk::kRightControlBit,
       "Modifier keys down: Left Shift, Left Command, Right Control, Right Command."},
  };
  for (const auto& c : cases) {
    // Cleared before each event so a line from an earlier case cannot satisfy this one.
    log_lines().clear();
    controller.handleEvent({EventType::FlagsChanged, "", 56, c.flags}, client);
    EXPECT_TRUE(logged(c.line)) << c.line;
  }
  // With no bits set, no captured line may start with "Modifier keys down". rfind at position 0 is
  // a prefix test.
  log_lines().clear();
  controller.handleEvent({EventType::FlagsChanged, "", 56, 0}, client);
  EXPECT_TRUE(std::none_of(log_lines().begin(), log_lines().end(), [](const std::string& line) {
    return line.rfind("Modifier keys down", 0) == 0;
  }));
}

}  // namespace
}  // namespace keyroad_test
