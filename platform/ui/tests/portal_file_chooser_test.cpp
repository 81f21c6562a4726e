// The desktop's file chooser asked through a portal stand-in on a private session bus: what the
// open panel asks, and its answer ending the panel as a click on Open does.
#include "platform/ui/portal_file_chooser.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/scoped_env.h"
#include "platform/tests/test_support.h"
#include "platform/ui/dialog_log.h"
#include "platform/ui/display_host_install.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/controls.h"
#include "platform/ui/tests/window_test_support.h"

namespace platform::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A session bus of the test's own, ended by its pid.
class PrivateBus {
 public:
  // Starts dbus-daemon as a child whose standard output is a pipe, then blocks reading that pipe
  // up to the first newline, which the daemon writes only once it listens, so a finished
  // constructor leaves a bus ready to connect to. If pipe or fork fails, or exec fails and the
  // child exits with 127, the read meets end of file and address_ stays empty; each test asserts
  // against that first.
  PrivateBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      // Its complaint about the descriptor limit is no concern of the test.
      if (FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
               "--print-address=1", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // The daemon prints its address once it listens.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  // pid_ stays -1 when pipe or fork failed, so only a started child is signalled and then reaped.
  ~PrivateBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

constexpr const char* kPortalXml = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)";

// org.freedesktop.portal.Desktop's file chooser on its own thread: it keeps what each OpenFile
// asked and answers with `response` and `uris`.
class PortalStandIn {
 public:
  struct Asked {
    std::string title;
    std::string filters;  // the option as GVariant text
    std::string current_folder;
    bool multiple = false;
    bool directory = false;
  };

  // Blocks until serve sets ready_. serve sets it whether or not registration worked, so the
  // constructor never hangs on a failed bus, and serving() then tells which happened.
  PortalStandIn(const std::string& address, guint32 response, std::vector<std::string> uris)
      : response_(response), uris_(std::move(uris)) {
    thread_ = std::thread([this, address] { serve(address); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_; });
  }
  ~PortalStandIn() {
    g_main_context_invoke(context_, [](gpointer loop) {
      g_main_loop_quit(static_cast<GMainLoop*>(loop));
      return G_SOURCE_REMOVE;
    }, loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  // Read without the lock: serve writes it before setting ready_ under mutex_, and the constructor
  // returns only after seeing ready_.
  bool serving() const { return serving_; }
  std::vector<Asked> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  void serve(const std::string& address) {
    g_main_context_push_thread_default(context_);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
    // Static because the registration keeps a pointer to the table past this call; only method
    // calls are handled.
    static const GDBusInterfaceVTable vtable{&PortalStandIn::on_call, nullptr, nullptr, {}};
    if (bus != nullptr && node != nullptr) {
      g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop",
                                        node->interfaces[0], &vtable, this, nullptr, nullptr);
      GVariant* owned = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      serving_ = owned != nullptr;
      if (owned != nullptr) g_variant_unref(owned);
    }
    {
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    changed_.notify_all();
    g_main_loop_run(loop_);
    if (node != nullptr) g_dbus_node_info_unref(node);
    if (bus != nullptr) g_object_unref(bus);
    g_main_context_pop_thread_default(context_);
  }

  // Answers as a portal does: the call returns a request object path at once, and the result
  // follows as a Response signal on that path. The path ends in the caller's unique name without
  // its leading colon and with dots turned into underscores, then the handle_token, or "t" if none
  // was sent. For example, a caller ":1.7" sending token "abc" gets
  // /org/freedesktop/portal/desktop/request/1_7/abc.
  static void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*,
                      const gchar*, GVariant* parameters, GDBusMethodInvocation* invocation,
                      gpointer self_pointer) {
    auto& self = *static_cast<PortalStandIn*>(self_pointer);
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    // The parent window string is skipped. title borrows from parameters, while options comes back
    // as a new reference that is released below.
    g_variant_get(parameters, "(&s&s@a{sv})", nullptr, &title, &options);
    Asked asked;
    asked.title = title;
    if (GVariant* filters = g_variant_lookup_value(options, "filters", nullptr)) {
      // Printed without type annotations, which is the text the tests compare against
      // portal_filters_text.
      gchar* printed = g_variant_print(filters, FALSE);
      asked.filters = printed;
      g_free(printed);
      g_variant_unref(filters);
    }
    const gchar* folder = nullptr;
    // folder and token both point into options, so the folder is copied and the handle is built
    // before options is released.
    if (g_variant_lookup(options, "current_folder", "^&ay", &folder)) asked.current_folder = folder;
    gboolean flag = FALSE;
    if (g_variant_lookup(options, "multiple", "b", &flag)) asked.multiple = flag;
    if (g_variant_lookup(options, "directory", "b", &flag)) asked.directory = flag;
    const gchar* token = "t";
    g_variant_lookup(options, "handle_token", "&s", &token);
    std::string name = sender + 1;
    for (char& c : name) {
      if (c == '.') c = '_';
    }
    const std::string handle = "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
    g_variant_unref(options);
    {
      std::lock_guard lock(self.mutex_);
      self.asked_.push_back(asked);
    }
    // The reply goes out before the signal. The signal is addressed to the caller alone and
    // carries response_ and the uris list.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
    std::vector<const gchar*> uris;
    for (const std::string& uri : self.uris_) uris.push_back(uri.c_str());
    g_variant_builder_add(&results, "{sv}", "uris",
                          g_variant_new_strv(uris.data(), static_cast<gssize>(uris.size())));
    g_dbus_connection_emit_signal(bus, sender, handle.c_str(), "org.freedesktop.portal.Request",
                                  "Response", g_variant_new("(ua{sv})", self.response_, &results),
                                  nullptr);
  }

  guint32 response_;
  std::vector<std::string> uris_;
  // Declared before loop_, which is created on this context; member order is what makes that hold.
  GMainContext* context_ = g_main_context_new();
  GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  bool serving_ = false;
  std::vector<Asked> asked_;
};

// A display to show the panel on: where there is one, the panel asks the desktop.
class NoPictures : public DisplayHost {
 public:
  // Nothing here needs the drawn pictures, so both callbacks do nothing.
  void window_written(Window&, const gfx::Surface*) override {}
  void window_gone(Window&) override {}
};

// Every line the dialog log sink receives, in order. SetUp clears it, so each test sees only its
// own lines.
std::vector<std::string> logged;
void keep_line(std::string_view line) { logged.emplace_back(line); }

class PortalFileChooserTest : public testing::Test {
 protected:
  void SetUp() override {
    logged.clear();
    set_dialog_log_sink(keep_line);
    // words.scel matches the dictionary filter of the first test, and notes.txt is the file a
    // folder-only panel refuses.
    std::ofstream(dir_ / "words.scel") << "x";
    std::ofstream(dir_ / "notes.txt") << "x";
  }
  void TearDown() override {
    // Removed so that a later test starts without a display.
    install_display_host(nullptr);
    set_dialog_log_sink(nullptr);
  }
  // The panel begun on a display.
  void run_panel(OpenPanel& panel) {
    // Installing a display host first is what sends the panel to the portal. The end handler
    // records the code and stops the loop, so run_for returns early; a failed ASSERT here leaves
    // only this helper.
    install_display_host(std::make_unique<NoPictures>());
    ASSERT_TRUE(panel.begin([this](int code) {
      ended_.push_back(code);
      loop_.stop();
    }));
  }
  std::string uri(const std::string& name) const { return "file://" + (dir_ / name).string(); }

  testing_support::TempDir temp_;
  // Declared after temp_, which it reads. It is made canonical so that symlinks in the temporary
  // path are resolved in the paths built from it.
  fs::path dir_ = fs::canonical(temp_.path());
  test_support::RenderDir render_;
  PrivateBus bus_;
  // Points the code under test at the private bus; it is declared after bus_, whose address it
  // takes. Members are destroyed in reverse order, so the variable is restored before the daemon
  // is stopped.
  testing_support::ScopedEnv address_{"DBUS_SESSION_BUS_ADDRESS", bus_.address()};
  RunLoop loop_;
  WindowRegistry registry_;
  std::vector<int> ended_;
};

TEST_F(PortalFileChooserTest, ItsAnswerEndsThePanelAsOpenWouldWithThePanelsRulesAsked) {
  ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
  // Response 0 with one URI is the answer the panel takes as a click on Open.
  PortalStandIn portal(bus_.address(), 0, {uri("words.scel")});
  ASSERT_TRUE(portal.serving());
  OpenPanel panel(registry_, loop_, "TestProgram");
  panel.set_title("Add a dictionary");
  panel.set_allowed_file_types({"dict", "scel"});
  panel.set_directory(dir_);
  run_panel(panel);
  // Only an upper bound: the end handler stops the loop as soon as the panel ends.
  loop_.run_for(60s);
  ASSERT_EQ(ended_, std::vector<int>{kPanelOKReturn});
  EXPECT_EQ(panel.filenames(), std::vector<std::string>{(dir_ / "words.scel").string()});
  EXPECT_EQ(logged.back(), "open panel \"Add a dictionary\" answered \"" +
                               (dir_ / "words.scel").string() +
                               "\" by the desktop's file chooser");
  const std::vector<PortalStandIn::Asked> asked = portal.asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Add a dictionary");
  // A single filter named by the joined types, in which each type is a glob matching its extension
  // in any letter case.
  EXPECT_EQ(asked[0].filters,
            "[('dict, scel', [(0, '*.[dD][iI][cC][tT]'), (0, '*.[sS][cC][eE][lL]')])]");
  EXPECT_EQ(asked[0].current_folder, dir_.string());
  EXPECT_FALSE(asked[0].multiple);
  EXPECT_FALSE(asked[0].directory);
  // Ties the panel's own filter text to what actually went over the bus.
  EXPECT_EQ(portal_filters_text({"dict", "scel"}), asked[0].filters);
}

TEST_F(PortalFileChooserTest, ACancelCancelsAndARefusedAnswerLeavesTheBrowser) {
  ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
  {
    // Response 1 with no URIs ends the panel with the cancel code.
    PortalStandIn portal(bus_.address(), 1, {});
    OpenPanel panel(registry_, loop_, "TestProgram");
    run_panel(panel);
    loop_.run_for(60s);
    EXPECT_EQ(ended_, std::vector<int>{kPanelCancelReturn});
  }
  {
    // A folder-only panel asks for folders; a file is refused by its rules and said so.
    PortalStandIn portal(bus_.address(), 0, {uri("notes.txt")});
    OpenPanel panel(registry_, loop_, "TestProgram");
    panel.set_can_choose_files(false);
    panel.set_can_choose_directories(true);
    panel.set_allows_multiple_selection(true);
    panel.set_directory(dir_);
    // Cleared because the first block's cancel is still recorded.
    ended_.clear();
    run_panel(panel);
    const std::string refusal = (dir_ / "notes.txt").string() + " is a file; the panel chooses folders";
    // The refusal shows once the answer came: the loop is run until the state says so.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // A refusal calls no end handler, so nothing stops the loop. It is run in 100 ms slices until
    // the message matches or 60 seconds pass.
    while (panel.find_view("message") != nullptr &&
           static_cast<TextField*>(panel.find_view("message"))->text() != refusal &&
           std::chrono::steady_clock::now() < deadline) {
      loop_.run_for(100ms);
    }
    EXPECT_EQ(static_cast<TextField*>(panel.find_view("message"))->text(), refusal);
    EXPECT_TRUE(panel.is_running());
    EXPECT_TRUE(ended_.empty());
    ASSERT_EQ(portal.asked().size(), 1u);
    EXPECT_TRUE(portal.asked()[0].directory);
    EXPECT_TRUE(portal.asked()[0].multiple);
    // Empty, because a folder-only panel sends no filters option.
    EXPECT_EQ(portal.asked()[0].filters, "");
  }
}

TEST_F(PortalFileChooserTest, WithoutAPortalOnTheBusItSaysSo) {
  ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
  std::optional<FileChooserAnswer> answer;
  // No begin call is made: the chooser asks when it is constructed, and its answer arrives through
  // the loop.
  PortalFileChooser chooser(loop_, FileChooserQuestion{}, [&](FileChooserAnswer given) {
    answer = std::move(given);
    loop_.stop();
  });
  loop_.run_for(60s);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->outcome, FileChooserAnswer::Outcome::Unavailable);
  EXPECT_EQ(answer->why, "no desktop portal on the session bus");
}

}  // namespace
}  // namespace platform::ui
