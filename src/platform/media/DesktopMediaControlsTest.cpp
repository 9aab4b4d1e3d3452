// The desktop media controls on a private session bus: the published now-playing information as MPRIS
// metadata with a change signal, and the desktop's play, pause, play/pause and stop reaching the remote
// command targets. Without a bus nothing connects.
#include "platform/media/DesktopMediaControls.h"

#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "testing/ZelvorTest.h"

#include <gio/gio.h>

#include <cstdlib>

using namespace media;

namespace {

// Runs each test against a bus daemon of its own. The service under test and client_, which plays
// the desktop, are two separate connections to that bus, both living in this process.
class DesktopMediaControlsTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    gchar* daemon = g_find_program_in_path("dbus-daemon");
    // Skipping here leaves bus_ and client_ null. TearDown() still runs after a skip or a failed
    // assertion, hence its null checks.
    if (!daemon) GTEST_SKIP() << "no dbus-daemon";
    g_free(daemon);
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);  // sets DBUS_SESSION_BUS_ADDRESS
    GError* error = nullptr;
    // Opened by address to get a private connection; g_bus_get_sync would return the shared one
    // that start() uses. The message bus flag makes it register with the daemon, which it must do
    // before it can call others.
    client_ = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus_),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(client_, nullptr) << (error ? error->message : "");
  }
  void TearDown() override {
    // Comes before the bus goes down: g_test_dbus_down waits for the shared session connection to
    // be released, and stop() drops the reference that start() took.
    DesktopMediaControls::stop();
    if (client_) {
      g_dbus_connection_close_sync(client_, nullptr, nullptr);
      g_object_unref(client_);
    }
    if (bus_) {
      g_test_dbus_down(bus_);
      g_object_unref(bus_);
    }
    ZelvorTest::TearDown();
  }

  // Calls a method (or Properties.Get) from the desktop's side and runs the loop until the reply.
  GVariant* call(const char* interface, const char* method, GVariant* args) {
    struct Reply {
      GVariant* value = nullptr;
      bool done = false;
    } reply;
    // Asynchronous because the service answers from this same thread's main loop; a blocking call
    // would keep it from ever replying. An error leaves the value null, otherwise the caller owns
    // the reply and must unref it.
    g_dbus_connection_call(
        client_, DesktopMediaControls::busName().c_str(), "/org/mpris/MediaPlayer2", interface, method, args, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* r = static_cast<Reply*>(data);
          r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          r->done = true;
        },
        &reply);
    // The 10 s wait is longer than the call's own 5000 ms timeout, so the callback has run before
    // the local reply it writes to goes out of scope.
    EXPECT_TRUE(runUntil([&] { return reply.done; }, 10));
    return reply.value;
  }
  std::string property(const char* name, const char* interface = "org.mpris.MediaPlayer2.Player") {
    GVariant* v = call("org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name));
    if (!v) return "<none>";
    GVariant* inner = nullptr;
    g_variant_get(v, "(v)", &inner);
    // Printed without type annotations, so a string comes back in its quotes, as in 'Stopped', and
    // a boolean as plain true. The expected values in the tests are written in that form.
    gchar* text = g_variant_print(inner, FALSE);
    std::string out = text;
    g_free(text);
    g_variant_unref(inner);
    g_variant_unref(v);
    return out;
  }

  GTestDBus* bus_ = nullptr;
  GDBusConnection* client_ = nullptr;
};

TEST_F(DesktopMediaControlsTest, PublishesNowPlayingAndTakesTheDesktopsCommands) {
  ASSERT_TRUE(DesktopMediaControls::start("Zelvor Channel", "zelvor.test"));
  EXPECT_EQ(property("Identity", "org.mpris.MediaPlayer2"), "'Zelvor Channel'");
  EXPECT_EQ(property("PlaybackStatus"), "'Stopped'");

  int changes = 0;
  guint subscription = g_dbus_connection_signal_subscribe(
      client_, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged", "/org/mpris/MediaPlayer2", nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer data) {
        ++*static_cast<int*>(data);
      },
      &changes, nullptr);
  // The subscription's match rule reaches the bus daemon on its own; a signal the service sends before the
  // daemon has taken the rule is never routed to us. The daemon handles one connection's messages in order, so
  // its answer to a later call of ours says the rule is in place.
  GVariant* id = g_dbus_connection_call_sync(client_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                             "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                             G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
  ASSERT_NE(id, nullptr);
  g_variant_unref(id);
  NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(
      {{MPMediaItemPropertyTitle, "The Big Race"}, {MPMediaItemPropertyArtist, "Turtle Town"}});
  // Waits for at least one signal and not for an exact number, since only the arrival of a change
  // matters here.
  EXPECT_TRUE(runUntil([&] { return changes > 0; }, 10));
  g_dbus_connection_signal_unsubscribe(client_, subscription);
  std::string metadata = property("Metadata");
  EXPECT_NE(metadata.find("'xesam:title': <'The Big Race'>"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("'xesam:artist': <['Turtle Town']>"), std::string::npos) << metadata;
  // The dictionary set above has no playbackRate, which counts as playing.
  EXPECT_EQ(property("PlaybackStatus"), "'Playing'");

  auto commands = RemoteCommandCenter::sharedCommandCenter();
  std::vector<std::string> heard;
  int target = 0;
  for (RemoteCommand* c : {&commands->playCommand(), &commands->pauseCommand(), &commands->togglePlayPauseCommand(),
                           &commands->stopCommand()})
    c->addTargetWithHandler(&target, [&heard, c](const RemoteCommandEvent&) {
      heard.push_back(c->name());
      return RemoteCommandHandlerStatus::Success;
    });
  // True only now that the play command has a target; being enabled is not enough.
  EXPECT_EQ(property("CanPlay"), "true");
  // Next is declared but leads to no command: it must get a reply like the others, yet the list of
  // commands heard below ends with stop.
  for (const char* method : {"Play", "Pause", "PlayPause", "Stop", "Next"}) {
    GVariant* reply = call("org.mpris.MediaPlayer2.Player", method, nullptr);
    ASSERT_NE(reply, nullptr) << method;
    g_variant_unref(reply);
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"play", "pause", "togglePlayPause", "stop"}));
}

TEST(DesktopMediaControlsWithoutBus, NothingConnectsAndTheStatusFollowsThePublishedInfo) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied before the variable is removed, because the pointer from getenv may not survive that.
  // Afterwards the pointer only tells whether there was a value to put back.
  std::string keep = saved ? saved : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_FALSE(DesktopMediaControls::start("Zelvor", "zelvor.none"));
  EXPECT_FALSE(DesktopMediaControls::isConnected());
  if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);

  struct Case {
    platform::Value info;
    const char* status;
  };
  // Null and an empty object both count as nothing published. A title alone is playing, and the
  // same title with a rate of 0 is paused.
  for (const auto& c : {Case{nullptr, "Stopped"}, Case{platform::Value::object(), "Stopped"},
                        Case{{{"title", "x"}}, "Playing"}, Case{{{"title", "x"}, {"playbackRate", 0}}, "Paused"}})
    EXPECT_EQ(DesktopMediaControls::playbackStatusForInfo(c.info), c.status) << c.info.dump();
}

}  // namespace
