// IMKKEPSentenceParser: the background service that turns whole pinyin inputs into sentences
// for the input method, on the port KEPCPServerPort. SIGTERM (power-off) ends it. Its trace goes
// to the engine's log in the data folder.
#include <signal.h>

#include "CoreSource/base/imelog.h"
#include "platform/key_latency.h"
#include "platform/runloop.h"
#include "platform/tool_usage.h"
#include "sentenceparser/service/sentence_controller.h"

namespace {

constexpr const char kUsage[] =
    "usage: IMKKEPSentenceParser\n"
    "The sentence service: turns whole pinyin inputs into sentences for the input-method server\n"
    "on the port KEPCPServerPort. The server IMKKEP starts it; it serves until SIGTERM, logs to\n"
    "the engine's log in the data folder and takes no arguments.\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto status =
          kep_tool::answer_without_arguments(argc, argv, "IMKKEPSentenceParser", kUsage)) {
    return *status;
  }
  ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails a learned file's write, not the service
  // A key waits for each answer: run as soon as a request wakes the service.
  platform::request_short_slices();
  ime_log_func = _ime_log_func;
  ime_init_debug_level();

  platform::RunLoop loop;
  SentenceParserController controller(loop);
  // Before the port exists, so that a SIGTERM from anyone who already saw the port is always a
  // clean power-off.
  loop.on_power_off([&controller] { controller.systemShutdown(); });
  if (!controller.awakeFromNib()) return 1;
  loop.run();
  QCPFinalize();
  return 0;
}
