// The cast client against our own receiver on loopback: framing, discovery from the configured list,
// certificate pinning, connection, launch and join, the custom namespace, volume, and every receiver fault
// ending in a clear error with the connection closed.

#include "backend/receiver/CastReceiver.h"
#include "platform/cast/CastErrors.h"
#include "platform/cast/CastFrame.h"
#include "platform/cast/CertificatePins.h"
#include "platform/cast/Channel.h"
#include "platform/cast/DeviceManager.h"
#include "platform/cast/DeviceScanner.h"
#include "platform/cast/MediaControlChannel.h"
#include "platform/foundation/Log.h"
#include "testing/ZelvorTest.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The hand-written RECEIVER_STATUS payloads further down repeat this id as literal text, so a
// change here has to be made there too.
constexpr const char* kApp = "ZLVR0001";
constexpr const char* kCustom = "urn:x-cast:tv.zelvor.cast";

// Encodes one message and cuts it back out of a reader, then feeds a reader bytes that must not
// yield a message, and last asks for a frame that is too large to build.
TEST(CastFrameTest, FramesRoundTripAndRefuseWhatCannotBeCut) {
  cast::Message m{"sender-0", "receiver-0", cast::kNamespaceReceiver, R"({"type":"GET_STATUS"})", false};
  const std::string frame = cast::encodeFrame(m);
  ASSERT_GT(frame.size(), 4u);
  // Reading only the two low length bytes is enough here, because so short a body leaves the two
  // high ones zero. The casts to unsigned char keep a byte of 0x80 or more from being
  // sign-extended before the shift.
  EXPECT_EQ(std::size_t((unsigned char)frame[2] << 8 | (unsigned char)frame[3]), frame.size() - 4);

  // Delivered a byte at a time, the message comes out once, whole.
  cast::FrameReader reader;
  cast::Message out;
  int messages = 0;
  // Each byte but the last leaves next() at NeedMore. After the last one the inner loop takes the
  // message, and its second call finds an empty buffer and ends it.
  for (char c : frame) {
    reader.append(&c, 1);
    while (reader.next(out) == cast::FrameReader::Status::Message) ++messages;
  }
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(out.nameSpace, m.nameSpace);
  EXPECT_EQ(out.payload, m.payload);
  EXPECT_EQ(out.destinationId, "receiver-0");

  struct Case {
    const char* name;
    // The bytes contain zeros, so each case passes an explicit count; without it the string would
    // end at the first zero. 00 01 00 01 reads as 65537, one more than the 65536 allowed, and 00
    // 00 00 03 announces three bytes that do not parse.
    std::string bytes;
    cast::FrameReader::Status status;
  } cases[] = {
      {"length over the limit, refused before its body arrives", std::string("\x00\x01\x00\x01", 4), cast::FrameReader::Status::TooLarge},
      {"a body that is no cast message", std::string("\x00\x00\x00\x03\xff\xff\xff", 7), cast::FrameReader::Status::Malformed},
      {"half a length", std::string("\x00\x00", 2), cast::FrameReader::Status::NeedMore},
  };
  for (const auto& c : cases) {
    // A reader that has refused a frame stays failed, so each case starts with a new one.
    cast::FrameReader r;
    r.append(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(r.next(out), c.status) << c.name;
  }
  // A message that would not fit one frame is not sent at all.
  m.payload.assign(cast::kMaxFrameBytes, 'x');
  // The payload alone takes up all 65536 bytes, so the ids, the namespace and the field tags push
  // the body over the limit.
  EXPECT_TRUE(cast::encodeFrame(m).empty());
}

TEST(CastAddressTest, ConfiguredEntriesAreIpLiteralsWithAnOptionalPort) {
  // Host and port are compared only for accepted entries; the empty host and 0 of the refused ones
  // are fillers. An entry without a port expects 8009, and the brackets of an IPv6 literal are not
  // part of the host.
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {
      {"127.0.0.1:8010", true, "127.0.0.1", 8010}, {"192.168.1.20", true, "192.168.1.20", 8009},
      {"[::1]:9000", true, "::1", 9000},           {"[::1]", true, "::1", 8009},
      {"10.0.0.1:0", false, "", 0},                {"10.0.0.1:70000", false, "", 0},
      {"10.0.0.1:80a", false, "", 0},              {"", false, "", 0},
      {"[::1", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string host;
    int port = 0;
    EXPECT_EQ(cast::parseReceiverAddress(c.text, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

// One object listens to both the manager and the scanner. Callbacks add to it and nothing is ever
// cleared, so a test that connects again, or follows a second sender, needs a recorder of its own.
struct Recorder : cast::DeviceManagerDelegate, cast::DeviceScannerListener {
  std::vector<std::string> events;
  // Holds the latest failure only. The tests wait on it to end a wait early when an expected event
  // will not come.
  std::optional<platform::Error> error;
  std::string sessionId;
  // Starts outside the levels the tests wait for, so such a wait can end only after a volume
  // callback.
  double volume = -1;
  // Gains an entry at each arrival and loses none, so a receiver that goes away and returns is
  // counted twice.
  std::vector<cast::Device> online;
  int offline = 0, changed = 0;
  void deviceDidGoOffline(const cast::Device&) override { ++offline; }
  void deviceDidChange(const cast::Device&) override { ++changed; }
  void deviceManagerDidConnect(cast::DeviceManager&) override { events.push_back("connected"); }
  void deviceManagerDidConnectToApplication(cast::DeviceManager&, const std::string& s) override {
    sessionId = s;
    events.push_back("application");
  }
  void deviceManagerDidFailToConnect(cast::DeviceManager&, const platform::Error& e) override { fail("fail", e); }
  void deviceManagerDidFailToConnectToApplication(cast::DeviceManager&, const platform::Error& e) override {
    fail("fail-application", e);
  }
  void deviceManagerDidDisconnect(cast::DeviceManager&, const platform::Error& e) override { fail("disconnected", e); }
  void deviceManagerDidDisconnectFromApplication(cast::DeviceManager&, const platform::Error& e) override {
    fail("disconnected-application", e);
  }
  void deviceManagerVolumeDidChange(cast::DeviceManager&, double v, bool) override { volume = v; }
  void deviceDidComeOnline(const cast::Device& d) override { online.push_back(d); }
  // The four failure callbacks all end here, so events.back() and error describe the same failure
  // after each of them.
  void fail(const char* what, const platform::Error& e) {
    events.push_back(what);
    error = e;
  }
};

// Keeps text messages in arrival order. The tests rely on the application's geolocation record
// being the first.
struct TextChannel : cast::Channel {
  using cast::Channel::Channel;
  std::vector<std::string> received;
  void didReceiveTextMessage(const std::string& t) override { received.push_back(t); }
};

// Runs a receiver inside the test process and connects managers to it. The helpers only start
// work; callbacks arrive while runUntil() runs the loop, so a test has to wait before it checks
// the recorder.
class CastClientTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a receiver
    // that did not start.
    ASSERT_TRUE(receiver_.start());
    pins_ = std::make_shared<cast::CertificatePins>(dataDir() + "/pins.json");
  }
  void TearDown() override {
    // The fixture's manager is let go first, so that it does not see the receiver stopping as a
    // lost connection.
    manager_.reset();
    receiver_.stop();
    ZelvorTest::TearDown();
  }
  // The address doubles as the device id, and it is the id under which the certificate test plants
  // and forgets its pin.
  cast::Device device() const { return {receiver_.address(), "Test", "", "127.0.0.1", receiver_.port()}; }
  // Puts the fixture's pins over whatever the caller passed and replaces the previous manager. The
  // delegate is set before connect() so that no callback is missed, and it is the recorder held at
  // that moment: a test that swaps recorder_ must do so before calling this.
  std::shared_ptr<cast::DeviceManager> connect(cast::DeviceManagerOptions options = {}) {
    options.pins = pins_;
    manager_ = std::make_shared<cast::DeviceManager>(device(), "tv.zelvor.test", options);
    manager_->setDelegate(recorder_);
    manager_->connect();
    return manager_;
  }
  // Searches the whole history, so an event still counts as seen after a later failure. Where the
  // order matters the tests look at events.back() instead.
  bool sawEvent(const std::string& e) {
    return std::find(recorder_->events.begin(), recorder_->events.end(), e) != recorder_->events.end();
  }
  // Also returns true when the launch ended in an error, which saves waiting out the time limit.
  // Callers therefore check for the "application" event themselves.
  bool launched() {
    connect();
    if (!runUntil([&] { return sawEvent("connected"); })) return false;
    manager_->launchApplication(kApp);
    return runUntil([&] { return sawEvent("application") || recorder_->error; });
  }

  backend::CastReceiver receiver_;
  std::shared_ptr<cast::CertificatePins> pins_;
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  std::shared_ptr<cast::DeviceManager> manager_;
};

TEST_F(CastClientTest, ScannerListsConfiguredReceiversThatCanRunTheApplication) {
  cast::DeviceScannerOptions options;
  options.staticReceivers = {receiver_.address()};
  // With browsing off, only the configured entry can produce a device, whatever else is on the
  // network.
  options.dnsSd = false;
  options.pins = pins_;
  auto scanner = std::make_shared<cast::DeviceScanner>(kApp, options);
  scanner->addListener(recorder_);
  scanner->startScan();
  ASSERT_TRUE(runUntil([&] { return !recorder_->online.empty(); }));
  EXPECT_EQ(recorder_->online[0].deviceId, receiver_.address());
  EXPECT_EQ(recorder_->online[0].port, receiver_.port());

  // Another application's id finds nothing on the same receiver.
  auto other = std::make_shared<Recorder>();
  auto otherScanner = std::make_shared<cast::DeviceScanner>("OTHERAPP", options);
  otherScanner->addListener(other);
  otherScanner->startScan();
  // A condition that never holds turns runUntil() into a plain wait. Nothing reports a probe that
  // found nothing, so the test gives it half a second and then expects an empty list.
  runUntil([] { return false; }, 0.5);
  EXPECT_TRUE(other->online.empty());
}

TEST_F(CastClientTest, ConfiguredReceiversAreProbedAgainWhileReprobingIsOn) {
  // A port with no receiver yet: the receiver is switched on, off and on again behind the address.
  receiver_.stop();
  backend::ReceiverOptions ro;
  // The later receivers take over the port of the stopped one, so the configured address stays the
  // same while what answers there comes and goes.
  ro.port = receiver_.port();
  const std::string address = "127.0.0.1:" + std::to_string(ro.port);
  cast::DeviceScannerOptions options;
  options.staticReceivers = {address};
  options.dnsSd = false;
  options.pins = pins_;
  // The interval is passed with advance(10), while settle() only lets the loop run. The test can
  // thus tell a probe that was due from one made too early.
  options.reprobeInterval = 10;
  auto scanner = std::make_shared<cast::DeviceScanner>(kApp, options);
  scanner->addListener(recorder_);
  scanner->startScan();
  auto settle = [&] { runUntil([] { return false; }, 0.3); };
  settle();
  EXPECT_TRUE(recorder_->online.empty());

  auto later = std::make_unique<backend::CastReceiver>(ro);
  ASSERT_TRUE(later->start());
  settle();
  EXPECT_TRUE(recorder_->online.empty()) << "probed before its interval";
  advance(10);
  ASSERT_TRUE(runUntil([&] { return recorder_->online.size() == 1; }));
  EXPECT_EQ(recorder_->online[0].deviceId, address);

  // Probed again while it answers as before: no news.
  advance(10);
  settle();
  advance(10);
  settle();
  // Two further intervals have passed with the receiver answering, and neither a second arrival
  // nor a change may be reported.
  EXPECT_EQ(recorder_->online.size(), 1u);
  EXPECT_EQ(recorder_->changed, 0);

  later.reset();  // switched off
  advance(10);
  // One unanswered probe is enough to report the receiver offline and to take it off the scanner's
  // list.
  ASSERT_TRUE(runUntil([&] { return recorder_->offline == 1; }));
  EXPECT_TRUE(scanner->devices().empty());

  // While re-probing is off (a receiver is connected) nothing is asked.
  scanner->setReprobing(false);
  later = std::make_unique<backend::CastReceiver>(ro);
  ASSERT_TRUE(later->start());
  // Three intervals' worth of time with a receiver answering again: the count stays at one only if
  // no probe was made.
  advance(30);
  settle();
  EXPECT_EQ(recorder_->online.size(), 1u);
  scanner->setReprobing(true);
  advance(10);
  // The same address comes online a second time because it had been dropped when it went offline.
  ASSERT_TRUE(runUntil([&] { return recorder_->online.size() == 2; }));
  scanner->stopScan();
}

TEST_F(CastClientTest, DnsSdBrowsingIsSkippedCleanlyWithoutADaemon) {
  // Browsing is left at its default and no receivers are configured, so anything in the device
  // list could only come from the daemon.
  cast::DeviceScannerOptions options;
  options.pins = pins_;
  auto scanner = std::make_shared<cast::DeviceScanner>(kApp, options);
  scanner->startScan();
  // The daemon is asked off the main loop: the scan starts without waiting for it.
  EXPECT_TRUE(scanner->isScanning());
  ASSERT_TRUE(runUntil([&] { return scanner->dnsSdKnown(); }));
  // With a daemon present the list depends on the surrounding network, so the expectations below
  // would prove nothing.
  if (scanner->dnsSdAvailable()) GTEST_SKIP() << "an Avahi daemon answers here";
  EXPECT_TRUE(scanner->isScanning());
  EXPECT_TRUE(scanner->devices().empty());
}

// Follows one session through its life: launched by the first sender, used over the custom
// namespace, joined by a second sender, refused to a third that asks for a session that is gone,
// and stopped by the second.
TEST_F(CastClientTest, LaunchJoinVolumeAndTheCustomNamespace) {
  ASSERT_TRUE(launched());
  ASSERT_TRUE(sawEvent("application")) << (recorder_->error ? recorder_->error->localizedDescription() : "");
  EXPECT_FALSE(recorder_->sessionId.empty());

  auto custom = std::make_shared<TextChannel>(kCustom);
  manager_->addChannel(custom);
  // The application reports its geolocation record as soon as the session is joined.
  ASSERT_TRUE(runUntil([&] { return !custom->received.empty(); }));
  auto geo = platform::parseJson(custom->received[0]);
  ASSERT_TRUE(geo);
  // The receiver reports the address the sender connected from, which is loopback here.
  EXPECT_EQ(platform::findPath(*geo, "geolocation.user.ip")->get<std::string>(), "127.0.0.1");

  EXPECT_TRUE(custom->sendTextMessage(R"({"captions":{"enabled":true}})"));
  ASSERT_TRUE(runUntil([&] { return custom->received.size() >= 2; }));
  // The application sends the message back as it came. The comparison is on the text itself, so
  // even a change in spacing would fail.
  EXPECT_EQ(custom->received[1], R"({"captions":{"enabled":true}})");

  manager_->setDeviceVolume(0.25);
  // 0.25 has an exact binary form, so comparing with == is reliable after the trip through JSON.
  ASSERT_TRUE(runUntil([&] { return recorder_->volume == 0.25; }));
  EXPECT_DOUBLE_EQ(receiver_.snapshot().volume, 0.25);

  // A second sender joins the running session by its id instead of launching anew.
  const std::string session = recorder_->sessionId;
  auto second = std::make_shared<Recorder>();
  cast::DeviceManagerOptions o;
  o.pins = pins_;
  auto joiner = std::make_shared<cast::DeviceManager>(device(), "tv.zelvor.test", o);
  joiner->setDelegate(second);
  joiner->connect();
  // Waits for whichever event comes first, then for a second one, which is the outcome of the
  // join.
  ASSERT_TRUE(runUntil([&] { return !second->events.empty(); }));
  joiner->joinApplication(kApp, session);
  ASSERT_TRUE(runUntil([&] { return second->events.size() >= 2; }));
  EXPECT_EQ(second->events.back(), "application");
  EXPECT_EQ(second->sessionId, session);
  // The count of launches is what tells a join from a relaunch, since both end in an "application"
  // event.
  EXPECT_EQ(receiver_.snapshot().launches, 1);

  // A session that no longer runs cannot be joined: the application is reported not running.
  auto third = std::make_shared<Recorder>();
  auto stale = std::make_shared<cast::DeviceManager>(device(), "tv.zelvor.test", o);
  stale->setDelegate(third);
  stale->connect();
  ASSERT_TRUE(runUntil([&] { return !third->events.empty(); }));
  stale->joinApplication(kApp, "zelvor-session-gone");
  ASSERT_TRUE(runUntil([&] { return third->error.has_value(); }));
  EXPECT_EQ(third->events.back(), "fail-application");
  EXPECT_EQ(third->error->code, cast::kErrorApplicationNotRunning);

  // Stopping the application elsewhere ends this sender's session with "application stopped".
  joiner->stopApplication();
  ASSERT_TRUE(runUntil([&] { return recorder_->error.has_value(); }));
  EXPECT_EQ(recorder_->events.back(), "disconnected-application");
  EXPECT_EQ(recorder_->error->code, cast::kErrorApplicationStopped);
}

TEST_F(CastClientTest, AChangedReceiverCertificateIsRefused) {
  // The pin recorded for this receiver id is not the certificate it now shows.
  pins_->check(receiver_.address(), "00112233");
  connect();
  ASSERT_TRUE(runUntil([&] { return recorder_->error.has_value(); }));
  // The whole list is compared, which also shows that "connected" was never reported before the
  // refusal.
  EXPECT_EQ(recorder_->events, std::vector<std::string>{"fail"});
  EXPECT_EQ(recorder_->error->code, cast::kErrorReceiverFault);
  EXPECT_NE(recorder_->error->localizedDescription().find("certificate"), std::string::npos);

  // The first connection pins, the next one is accepted with the same certificate.
  pins_->forget(receiver_.address());
  // The first recorder still holds the failure, which would end the next wait at once.
  recorder_ = std::make_shared<Recorder>();
  connect();
  ASSERT_TRUE(runUntil([&] { return sawEvent("connected") || recorder_->error; }));
  EXPECT_TRUE(sawEvent("connected"));
  // Changed proves that the connection stored the real fingerprint: with no pin the answer would
  // be Pinned, and with the planted one still there it would be Matches.
  EXPECT_EQ(pins_->check(receiver_.address(), "00112233"), cast::CertificatePins::Verdict::Changed);
}

TEST_F(CastClientTest, ReceiverFaultsEndInAClearErrorWithTheConnectionClosed) {
  struct Case {
    const char* name;
    backend::ReceiverFaults faults;
    bool beforeLaunch;  // the fault acts on the launch, else on a load
    const char* event;
    long code;
  } cases[] = {
      {"refuses to launch", {.refuseLaunch = true}, true, "fail-application", cast::kErrorApplicationNotRunning},
      {"stops answering", {.ignoreHeartbeats = true}, false, "disconnected-application", cast::kErrorConnectionLost},
      {"malformed JSON", {.malformedJson = true}, false, "disconnected-application", cast::kErrorReceiverFault},
      {"JSON nested too deep", {.deepJson = true}, false, "disconnected-application", cast::kErrorReceiverFault},
      {"oversized frame", {.oversizedFrame = true}, false, "disconnected-application", cast::kErrorReceiverFault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_ = std::make_shared<Recorder>();
    // A fault meant for the load must not disturb the launch, so those cases start without faults
    // and get theirs once the application runs.
    receiver_.setFaults(c.beforeLaunch ? c.faults : backend::ReceiverFaults{});
    cast::DeviceManagerOptions o;
    // Short heartbeats let the silent receiver be declared lost after 0.8, well inside the limit
    // of 5 in the wait below.
    o.link.pingInterval = 0.2;
    o.link.deadAfter = 0.8;
    connect(o);
    ASSERT_TRUE(runUntil([&] { return sawEvent("connected"); }));
    manager_->launchApplication(kApp);
    ASSERT_TRUE(runUntil([&] { return sawEvent("application") || recorder_->error; }));
    if (!c.beforeLaunch) {
      ASSERT_TRUE(sawEvent("application"));
      receiver_.setFaults(c.faults);
      // The load gives the receiver a request to answer, so that the faults in its replies have an
      // occasion to show. The file does not have to exist for that.
      auto media = std::make_shared<cast::MediaControlChannel>();
      manager_->addChannel(media);
      cast::MediaInformation info;
      info.contentId = "file:///nonexistent.mp4";
      info.contentType = "video/mp4";
      media->loadMedia(info, true, 0);
    }
    ASSERT_TRUE(runUntil([&] { return recorder_->error.has_value(); }, 5));
    EXPECT_EQ(recorder_->events.back(), c.event);
    EXPECT_EQ(recorder_->error->code, c.code);
    EXPECT_FALSE(recorder_->error->localizedDescription().empty());
    EXPECT_FALSE(manager_->isConnectedToApplication());
    // A refused launch leaves the receiver connection to the caller; every other fault closes it.
    EXPECT_EQ(manager_->isConnected(), c.beforeLaunch);
    // Released before the faults are cleared, so the next case begins with no connection left from
    // this one.
    manager_.reset();
    receiver_.setFaults({});
  }
}

struct MediaRecorder : cast::MediaControlChannelDelegate {
  int statuses = 0;
  int failures = 0;
  void mediaControlChannelDidUpdateStatus(cast::MediaControlChannel&) override { ++statuses; }
  void mediaControlChannelRequestDidFail(cast::MediaControlChannel&, const platform::Error&) override { ++failures; }
};

TEST_F(CastClientTest, AMessageWithAMemberOfAnotherTypeIsDroppedAndTheConnectionGoesOn) {
  std::vector<std::string> console;
  // The log is the only sign that a message was dropped on purpose, so its lines are collected and
  // counted for each case.
  platform::Log::setSink([&](const std::string& line) { console.push_back(line); });
  ASSERT_TRUE(launched());
  ASSERT_TRUE(sawEvent("application"));
  auto media = std::make_shared<cast::MediaControlChannel>();
  auto mediaRecorder = std::make_shared<MediaRecorder>();
  media->setDelegate(mediaRecorder);
  manager_->addChannel(media);
  const auto receiverNs = cast::kNamespaceReceiver, mediaNs = cast::kNamespaceMedia;
  // The opening of an application entry with the right id and the running session, ending in a
  // comma so that a case can add its own member. The wrong transportId is then the only thing
  // amiss in that payload.
  const std::string app = std::string(R"({"appId":"ZLVR0001","sessionId":")") + recorder_->sessionId + R"(",)";
  // Each payload is well-formed JSON with one member of the wrong type, so it gets past the parser
  // and is stopped only by the type checks behind it.
  struct Case {
    const char* name;
    const char* nameSpace;
    std::string payload;
  } cases[] = {
      {"volume level as text", receiverNs, R"({"type":"RECEIVER_STATUS","status":{"volume":{"level":"loud"}}})"},
      {"muted as a number", receiverNs, R"({"type":"RECEIVER_STATUS","status":{"volume":{"level":0.5,"muted":1}}})"},
      {"type as a number", receiverNs, R"({"type":7,"status":{}})"},
      {"type as an array", receiverNs, R"({"type":["RECEIVER_STATUS"]})"},
      {"type as an object on the connection namespace", cast::kNamespaceConnection, R"({"type":{"CLOSE":true}})"},
      {"request id as text", receiverNs, R"({"type":"RECEIVER_STATUS","requestId":"1","status":{}})"},
      {"application id as a number", receiverNs, R"({"type":"RECEIVER_STATUS","status":{"applications":[{"appId":5}]}})"},
      {"session as an object", receiverNs,
       R"({"type":"RECEIVER_STATUS","status":{"applications":[{"appId":"ZLVR0001","sessionId":{"id":1}}]}})"},
      {"transport as a number", receiverNs,
       R"({"type":"RECEIVER_STATUS","status":{"applications":[)" + app + R"("transportId":9}]}})"},
      {"application list as an object", receiverNs, R"({"type":"RECEIVER_STATUS","status":{"applications":{}}})"},
      {"application as text", receiverNs, R"({"type":"RECEIVER_STATUS","status":{"applications":["ZLVR0001"]}})"},
      {"status as an array", receiverNs, R"({"type":"RECEIVER_STATUS","status":[]})"},
      {"refusal reason as a number", receiverNs, R"({"type":"LAUNCH_ERROR","reason":42})"},
      {"media request id as text", mediaNs, R"({"type":"MEDIA_STATUS","requestId":"3","status":[{"playerState":"PLAYING"}]})"},
      {"media type as a number", mediaNs, R"({"type":1,"status":[]})"},
      {"player state as a number", mediaNs, R"({"type":"MEDIA_STATUS","status":[{"playerState":3}]})"},
      {"media session as text", mediaNs, R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":"one"}]})"},
      {"position as text", mediaNs, R"({"type":"MEDIA_STATUS","status":[{"currentTime":"12"}]})"},
      {"media entry as text", mediaNs, R"({"type":"MEDIA_STATUS","status":["PLAYING"]})"},
      {"media information as an array", mediaNs, R"({"type":"MEDIA_STATUS","status":[{"media":[]}]})"},
      {"content id as a number", mediaNs, R"({"type":"MEDIA_STATUS","status":[{"media":{"contentId":4}}]})"},
      {"media status list as an object", mediaNs, R"({"type":"MEDIA_STATUS","status":{}})"},
      {"load refusal reason as an array", mediaNs, R"({"type":"LOAD_FAILED","reason":["x"]})"},
  };
  // Switches between 0.5 and 0.75, so each case waits for a level other than the one before and
  // cannot be satisfied by an old callback. Both values are exact in binary, which makes ==
  // reliable.
  double volume = 0.5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console.clear();
    // Counts are taken before the faulty message goes out, because the recorder adds up over all
    // cases.
    const int statuses = mediaRecorder->statuses;
    const int failures = mediaRecorder->failures;
    receiver_.sendRawMessage(c.nameSpace, c.payload);
    // Answered after the faulty message on the same connection: once it arrives the faulty one was read.
    volume = volume == 0.5 ? 0.75 : 0.5;
    manager_->setDeviceVolume(volume);
    media->requestStatus();
    ASSERT_TRUE(runUntil([&] { return recorder_->volume == volume && mediaRecorder->statuses > statuses; }));
    // A little more time lets a status that was wrongly accepted show up as a second update.
    runUntil([] { return false; }, 0.05);
    // The one update allowed is the answer to requestStatus().
    EXPECT_EQ(mediaRecorder->statuses, statuses + 1) << "the faulty message was taken as a media status";
    EXPECT_EQ(mediaRecorder->failures, failures);
    EXPECT_TRUE(manager_->isConnectedToApplication());
    EXPECT_EQ(recorder_->events.back(), "application");
    EXPECT_EQ(std::count_if(console.begin(), console.end(),
                            [](const std::string& l) { return l.find("unexpected type") != std::string::npos; }),
              1);
  }
  platform::Log::setSink({});
}

TEST_F(CastClientTest, AFloodOfStatusesReachesTheMainLoopAsTheLatestOfEachKind) {
  ASSERT_TRUE(launched());
  ASSERT_TRUE(sawEvent("application"));
  auto media = std::make_shared<cast::MediaControlChannel>();
  auto mediaRecorder = std::make_shared<MediaRecorder>();
  media->setDelegate(mediaRecorder);
  manager_->addChannel(media);
  // The application's first message (its geolocation record) has come: nothing else is on its way.
  auto custom = std::make_shared<TextChannel>(kCustom);
  manager_->addChannel(custom);
  ASSERT_TRUE(runUntil([&] { return !custom->received.empty(); }));
  runUntil([] { return false; }, 0.2);
  const std::size_t before = manager_->messagesRead();
  const int statusesBefore = mediaRecorder->statuses;
  // Names the running session so that the volume is the only news in it. The level 0.4 marks its
  // arrival.
  const std::string receiverStatus = R"({"type":"RECEIVER_STATUS","status":{"applications":[{"appId":"ZLVR0001","sessionId":")" +
                                     recorder_->sessionId + R"("}],"volume":{"level":0.4}}})";
  // Statuses of 60 KiB each, sent faster than the main loop (which does not run meanwhile) could read them.
  const std::string padding(60 * 1024, 'x');
  constexpr int kStatuses = 120;
  // currentTime counts from 1 to 120, so the position seen at the end tells which status survived.
  for (int i = 1; i <= kStatuses; ++i) {
    platform::Value status{{"type", "MEDIA_STATUS"},
                           {"status", {{{"mediaSessionId", 1}, {"playerState", "PLAYING"}, {"currentTime", i},
                                        {"customData", {{"padding", padding}}}}}}};
    receiver_.sendRawMessage(cast::kNamespaceMedia, status.dump());
    if (i == kStatuses / 2)  // another kind in between keeps its place
      receiver_.sendRawMessage(cast::kNamespaceReceiver, receiverStatus);
  }
  // Waits on the link's thread's count, not on the main loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // 121 messages are expected: 120 media statuses and the one receiver status. Yielding instead of
  // calling runUntil() keeps the main loop still, so they must pile up before any is delivered.
  while (manager_->messagesRead() < before + kStatuses + 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_EQ(manager_->messagesRead(), before + kStatuses + 1);
  ASSERT_TRUE(runUntil([&] { return mediaRecorder->statuses > statusesBefore && recorder_->volume == 0.4; }));
  runUntil([] { return false; }, 0.2);
  // 120 statuses end in a single update.
  EXPECT_EQ(mediaRecorder->statuses, statusesBefore + 1);
  ASSERT_TRUE(media->mediaStatus());
  EXPECT_DOUBLE_EQ(media->mediaStatus()->streamPosition, kStatuses);
  EXPECT_TRUE(manager_->isConnectedToApplication());

  // A status that answers a request is never folded into another.
  media->requestStatus();
  ASSERT_TRUE(runUntil([&] { return mediaRecorder->statuses == statusesBefore + 2; }));

  // Messages of other kinds pile up only to a bound: past it the receiver is faulty and the connection ends.
  const std::size_t read = manager_->messagesRead();
  // Ten more than may wait, so the bound is passed while the main loop stands still.
  const std::size_t flood = cast::DeviceManager::kMaxPendingMessages + 10;
  for (std::size_t i = 0; i < flood; ++i) receiver_.sendCustomMessage({{"n", i}});
  const auto floodDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The count is not asserted this time: what matters is the error that follows, and the deadline
  // keeps the wait finite.
  while (manager_->messagesRead() < read + flood && std::chrono::steady_clock::now() < floodDeadline)
    std::this_thread::yield();
  ASSERT_TRUE(runUntil([&] { return recorder_->error.has_value(); }));
  EXPECT_EQ(recorder_->events.back(), "disconnected-application");
  EXPECT_EQ(recorder_->error->code, cast::kErrorReceiverFault);
  // The extra one is the geolocation record received before the flood.
  EXPECT_LE(custom->received.size(), 1 + cast::DeviceManager::kMaxPendingMessages);
}

// Starts the real program as a child process, learns its port from the first line it prints,
// probes it, and ends it with SIGTERM.
TEST_F(CastClientTest, TheReceiverProgramServesOnAFreePort) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    execl(ZELVOR_RECEIVER_PROGRAM, ZELVOR_RECEIVER_PROGRAM, "--no-advertise", nullptr);
    // Reached only when execl() fails. _exit() leaves out the exit handlers and buffered output
    // the child inherited from the test process.
    _exit(127);
  }
  // With the parent's write end closed, fgets() gets end of file if the child dies before
  // printing; otherwise it would block for good.
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  char line[256] = "";
  ASSERT_TRUE(fgets(line, sizeof line, lines));
  const std::string text = line;
  const std::string prefix = "zelvor-receiver: listening on 127.0.0.1:";
  // rfind() with position 0 can match only at the start of the line. What follows the prefix is
  // the port, and stoi() stops at the newline after it.
  ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
  // An id of its own keeps this program's certificate apart from the pin of the fixture's
  // receiver.
  cast::Device d{"program", "program", "", "127.0.0.1", std::stoi(text.substr(prefix.size()))};
  std::atomic<bool> cancel{false};
  EXPECT_TRUE(cast::probeApplicationAvailability(d, kApp, 5, *pins_, &cancel));
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // Closes the pipe's read end as well, since the stream took over the descriptor.
  fclose(lines);
  // WIFEXITED is false for a process killed by the signal itself, so the program has to handle
  // SIGTERM and return 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
