// The input-method server IMKKEP: the engine, the server's message port and the input-method
// connection, served from one run loop until power-off.
#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "CoreSource/base/imelog.h"
#include "IMKKEP/app/KEPAppDelegate.h"
#include "IMKKEP/app/KEPFirstKeyHold.h"
#include "IMKKEP/companions/KEPCompanions.h"
#include "IMKKEP/companions/KEPMessageReceive.h"
#include "IMKKEP/engine/KEPConvertEngine.h"
#include "IMKKEP/engine/KEPEngineTablesAtRest.h"
#include "IMKKEP/controller/KEPInputController.h"
#include "IMKKEP/base/server_log.h"
#include "IMKKEP/base/server_state.h"
#include "platform/bundle.h"
#include "platform/gfx/fonts.h"
#include "platform/imk/input_method.h"
#include "platform/key_latency.h"
#include "platform/runloop.h"
#include "platform/tool_usage.h"
#include "platform/ui/control_server.h"

namespace {

constexpr const char* kDefaultConnectionName = "KEPInputConnectionName";
// With no key this long after start-up, the updaters start all the same.
constexpr std::chrono::milliseconds kFirstKeyHoldLongest{1000};

std::string connection_name() {
  std::optional<platform::Bundle> bundle = platform::Bundle::find(imkkep::kServerBundleIdentifier);
  const platform::plist::Value* name =
      bundle ? bundle->info().find("InputMethodConnectionName") : nullptr;
  return name != nullptr && name->is_string() ? *name->as_string() : kDefaultConnectionName;
}

constexpr const char kUsage[] =
    "usage: IMKKEP\n"
    "The input-method server: the conversion engine behind the input-method connection named in\n"
    "its bundle (KEPInputConnectionName). A client starts it from its bundle when none runs\n"
    "(kep-type, kep-ibus, scripts/run.sh); it starts the candidate window, the converter, the\n"
    "sentence service and the updaters as they are needed, logs to standard error and serves\n"
    "until SIGTERM. It takes no arguments. kep-type --stop ends it and the programs it started.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace imkkep;
  if (auto status = kep_tool::answer_without_arguments(argc, argv, "IMKKEP", kUsage)) {
    return *status;
  }
  // A file-size limit below udb.lib's size would otherwise kill the server at the next learned
  // phrase; ignored, the write fails with EFBIG and is logged. Programs it starts get the
  // default back (platform::process::launch).
  ::signal(SIGXFSZ, SIG_IGN);
  // Keys are answered on this thread; the programs the server starts keep the default slice.
  platform::request_short_slices();
  KEPSetEngineResources();
  KEPReadLogFlag();
  ime_log_func = MyLogFunc;

  platform::RunLoop loop;
  // The updaters start from the loop once it serves, after the first key.
  std::optional<KEPFirstKeyHold> updater_hold;
  updater_hold.emplace(loop, kFirstKeyHoldLongest);
  // The name is claimed before the engine starts, so a second server leaves the user's files
  // alone. No client is served before the loop runs, by which time the engine is up.
  std::string name = connection_name();
  KEPInputMethod method;
  std::error_code error;
  platform::imk::ServerOptions options;
  options.release_at_rest = [] {
    KEPReleaseEngineTables();
    platform::gfx::release_font_file_pages();
  };
  // An application's key is answered before the candidate window gets its page.
  options.call_begins = KEPHoldWindowMessages;
  options.call_answered = KEPReleaseWindowMessages;
  std::unique_ptr<platform::imk::Server> server =
      platform::imk::Server::create(name, method, loop, error, options);
  if (!server) {
    KEPLogAlways("The input method connection '%s' cannot be served: %s", name.c_str(),
                 error.message().c_str());
    return 1;
  }
  // The input menu is filled before anything can set its check marks.
  KEPAppDelegate& delegate = KEPAppDelegate::shared();
  std::unique_ptr<KEPConvertEngine> engine = KEPConvertEngine::create(loop);
  gServer.convert_engine = engine.get();
  delegate.registerObservers(loop);
  // The server's own windows answer the control port like every program's with windows.
  std::unique_ptr<platform::ui::ControlServer> controls =
      platform::ui::ControlServer::create("IMKKEP", loop, error);
  if (!controls) {
    KEPLogAlways("The windows' control port cannot be served: %s", error.message().c_str());
  }
  delegate.createWindows(loop, controls ? &controls->windows() : nullptr);

  loop.on_power_off([&] {
    // The controllers go first: nothing may reach the engine once it is released.
    server.reset();
    delegate.systemShutdown();
    loop.stop();
  });
  loop.run();
  updater_hold.reset();
  KEPSetCompanionLoop(nullptr);
  delegate.destroyWindows();
  controls.reset();
  delegate.unregisterObservers();
  engine.reset();
  gServer.convert_engine = nullptr;
  return IMEExitLostData() ? 1 : 0;
}
