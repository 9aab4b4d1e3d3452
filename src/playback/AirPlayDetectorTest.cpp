// The external television route from the desktop's facts: the sound server's default sink and the number of
// screens, through a fake sound server and display.

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/DesktopAudioRoute.h"
#include "platform/ui/Screen.h"
#include "playback/AirPlayDetector.h"
#include "testing/ZelvorTest.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Stands in for the sound server: it hands the route no data of its own, and a test plays the
// server by calling the stored callbacks directly.
class FakeAudioServer : public media::AudioServer {
 public:
  // Empty until start() runs, and calling an empty std::function throws, so the fixture starts the
  // route before a test reports anything.
  std::function<void(const media::AudioServerState&)> changed;
  std::function<void(std::string)> unavailable;
  // The sink names asked for, in call order; a move is only recorded and does not change the
  // default sink, which changes only when a test reports it.
  std::vector<std::string> moves;
  void start(std::function<void(const media::AudioServerState&)> c, std::function<void(std::string)> u) override {
    changed = std::move(c);
    unavailable = std::move(u);
  }
  void moveToSink(const std::string& name) override { moves.push_back(name); }
};

class AirPlayDetectorTest : public ZelvorTest {
 protected:
  // Borrowed: the route receives the unique_ptr, and tests keep this pointer only to drive the
  // callbacks and read the moves.
  FakeAudioServer* server = nullptr;
  void SetUp() override {
    ZelvorTest::SetUp();
    auto fake = std::make_unique<FakeAudioServer>();
    // Taken before the move below, which leaves `fake` null.
    server = fake.get();
    media::DesktopAudioRoute::start(std::move(fake));
  }
  void TearDown() override {
    // The route stops first, while what the base fixture set up is still there; this is the
    // reverse of SetUp.
    media::DesktopAudioRoute::stop();
    ZelvorTest::TearDown();
  }
};

// The five sinks differ in the flags that decide the reported output type: the last is set for the
// headset alone, the one before it for the Bluetooth speaker alone. The first is set for both
// network sinks, and both are expected as AirPlay although the second flag differs.
const media::AudioSink kSpeakers{"alsa_output.pci.analog-stereo", "Built-in Audio", false, false, false, false};
const media::AudioSink kHeadset{"alsa_output.usb.headset", "USB Headset", false, false, false, true};
const media::AudioSink kBluetooth{"bluez_output.00_11", "Kitchen Speaker", false, false, true, false};
const media::AudioSink kRaop{"raop_sink.living-room", "Living Room TV", true, true, false, false};
const media::AudioSink kTunnel{"tunnel.studio", "Studio Box", true, false, false, false};

}  // namespace

TEST_F(AirPlayDetectorTest, DefaultSinkAndScreenCountDecideTheTelevisionRoute) {
  struct Case {
    std::string defaultSink;
    int screens;
    bool active, television;
    std::optional<std::string> name, type;
  };
  // With one screen a network sink is both active and a television. With two screens the same sink
  // stays active but is no television, so the two answers must not be merged into one. An unlisted
  // default falls back to "Speaker" for name and type.
  const Case cases[] = {
      {kSpeakers.name, 1, false, false, "Built-in Audio", "Speaker"},
      {kHeadset.name, 1, false, false, "USB Headset", "Headphones"},
      {kBluetooth.name, 1, false, false, "Kitchen Speaker", "BluetoothA2DPOutput"},
      {kRaop.name, 1, true, true, "Living Room TV", "AirPlay"},
      {kTunnel.name, 1, true, true, "Studio Box", "AirPlay"},
      {kRaop.name, 2, true, false, "Living Room TV", "AirPlay"},  // a second monitor mirrors the device
      {"gone.sink", 1, false, false, "Speaker", "Speaker"},        // a default that is not listed
  };
  auto detector = AirPlayDetector::defaultDetector();
  EXPECT_EQ(detector->airplayDeviceName(), std::nullopt);  // nothing asked yet
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultSink + " on " + std::to_string(c.screens) + " screens");
    ui::Screen::setScreenCount(c.screens);
    // The full sink list goes out each time, so only the default name and the screen count vary
    // between cases.
    server->changed({c.defaultSink, {kSpeakers, kHeadset, kBluetooth, kRaop, kTunnel}});
    EXPECT_EQ(detector->isAirplayActive(), c.active);
    EXPECT_EQ(detector->isAirPlayTVOutput(), c.television);
    EXPECT_EQ(detector->airplayDeviceName(), c.name);
    EXPECT_EQ(detector->deviceOutputType(), c.type);
  }
  // The detector is one shared object: a second request returns the same pointer.
  EXPECT_EQ(AirPlayDetector::defaultDetector(), detector);
}

TEST_F(AirPlayDetectorTest, RouteChangesPostTheNotificationsPlayersFollow) {
  int wireless = 0, connected = 0, disconnected = 0;
  auto center = platform::NotificationCenter::defaultCenter();
  center->addObserverForName(media::MPVolumeViewWirelessRouteActiveDidChangeNotification, nullptr,
                             [&](const platform::Notification&) { ++wireless; });
  center->addObserverForName(ui::UIScreenDidConnectNotification, nullptr,
                             [&](const platform::Notification&) { ++connected; });
  center->addObserverForName(ui::UIScreenDidDisconnectNotification, nullptr,
                             [&](const platform::Notification&) { ++disconnected; });
  // Four reports give two notifications: speakers to network sink and back. The first report and
  // the repeated one add none.
  server->changed({kSpeakers.name, {kSpeakers, kRaop}});
  server->changed({kRaop.name, {kSpeakers, kRaop}});
  server->changed({kRaop.name, {kSpeakers, kRaop}});  // no change of route kind
  server->changed({kSpeakers.name, {kSpeakers, kRaop}});
  EXPECT_EQ(wireless, 2);
  ui::Screen::setScreenCount(2);
  // Repeating the count posts nothing, so going 2, 2, 1 gives one connect and one disconnect.
  ui::Screen::setScreenCount(2);
  ui::Screen::setScreenCount(1);
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(disconnected, 1);
  media::DesktopAudioRoute::moveToSink(kRaop.name);
  EXPECT_EQ(server->moves, std::vector<std::string>{kRaop.name});
  // The list is the one last reported, two sinks, and the move did not alter it.
  EXPECT_EQ(media::DesktopAudioRoute::sinks().size(), 2u);
}

TEST_F(AirPlayDetectorTest, ScriptedRouteAndNoSoundServer) {
  std::vector<std::string> lines;
  // The sink holds `lines` by reference, so it has to be removed before the vector goes away.
  platform::Log::setSink([&](const std::string& l) { lines.push_back(l); });
  auto detector = AirPlayDetector::defaultDetector();
  media::DesktopAudioRoute::setExternalRoute("Den TV");
  EXPECT_TRUE(detector->isAirPlayTVOutput());
  EXPECT_EQ(detector->airplayDeviceName(), "Den TV");
  // Three losses in a row, two reported by the server and one from startWithout, must give one log
  // line that carries the first reason.
  server->unavailable("no sound server: Connection refused");
  server->unavailable("the sound server closed the connection");
  media::DesktopAudioRoute::startWithout("headless");
  EXPECT_FALSE(detector->isAirplayActive());
  // Removed ahead of the ASSERT, which leaves the test at once when it fails.
  platform::Log::setSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);  // said once
  EXPECT_EQ(lines[0], "External route: none (no sound server: Connection refused)");
  media::DesktopAudioRoute::setExternalRoute("Den TV");
  // "off" ends a scripted route; it is not taken as a device name.
  media::DesktopAudioRoute::setExternalRoute("off");
  EXPECT_FALSE(detector->isAirplayActive());
}
