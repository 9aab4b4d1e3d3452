// The stream-session pings' times on the manual clock, answered by the test, and the ping service's queries
// against the back end.

#include "playback/UplynkPingService.h"
#include "testing/BackendFixture.h"

#include <string>
#include <vector>

namespace {

// One ping as the chain handed it over, stamped with the clock's absolute time; the tests subtract
// t0 from `at` to get seconds since the start. Keeping `reply` lets a test answer when it likes,
// or more than once.
struct Sent {
  StreamSessionPings::Kind kind;
  double position;
  double at;
  StreamSessionPings::Reply reply;
};

class StreamSessionPingsTest : public BackendTest {
 protected:
  std::vector<Sent> sent;
  double position = 0;
  bool playing = true;
  // Declared after sent, position and playing because its callbacks reach them through `this`:
  // members are destroyed in reverse order, so the fixture's reference to the chain goes first.
  std::shared_ptr<StreamSessionPings> pings = StreamSessionPings::make(
      [this](StreamSessionPings::Kind k, double p, StreamSessionPings::Reply r) {
        sent.push_back({k, p, clock().now(), std::move(r)});
      },
      [this] { return position; }, [this] { return playing; });
  double t0 = 0;
  void SetUp() override {
    BackendTest::SetUp();
    t0 = clock().now();
  }
  void answerLast(const char* json) { sent.back().reply(platform::Value::parse(json)); }
};

}  // namespace

TEST_F(StreamSessionPingsTest, EachReplySchedulesTheNextPingUntilMinusOne) {
  using K = StreamSessionPings::Kind;
  pings->start();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, K::Start);
  answerLast(R"({"next_time": 10})");
  // The position changes after the reply but before the ping is due, so the 42 checked below shows
  // that it is read when the ping goes out.
  position = 42;
  advance(9.9);
  EXPECT_EQ(sent.size(), 1u);
  advance(0.1);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].kind, K::Position);
  EXPECT_DOUBLE_EQ(sent[1].position, 42);
  EXPECT_DOUBLE_EQ(sent[1].at - t0, 10);
  answerLast(R"({"error": 0})");  // no "next_time": the schedule stays as it is (none)
  answerLast(R"({"next_time": 10})");
  advance(10);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_DOUBLE_EQ(sent[2].at - t0, 20);
  answerLast(R"({"next_time": -1})");
  advance(60);
  EXPECT_EQ(sent.size(), 3u);
  // None of these restarts the chain: a negative number other than -1, a number given as text, and
  // an array in place of an object.
  for (const char* odd : {R"({"next_time": -5})", R"({"next_time": "10"})", "[]"}) {
    answerLast(odd);
    advance(30);
    EXPECT_EQ(sent.size(), 3u) << odd;
  }
}

TEST_F(StreamSessionPingsTest, SeekRestartsTheChainAndCancelStopsIt) {
  using K = StreamSessionPings::Kind;
  pings->start();
  answerLast(R"({"next_time": 10})");
  advance(5);
  // The seek at 5 s drops the ping that was due at 10 s. Its own reply then counts from 5 s, which
  // puts the next ping at 5 + 10 = 15 s.
  pings->seek(630);
  EXPECT_FALSE(pings->isPending());
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].kind, K::Seek);
  EXPECT_DOUBLE_EQ(sent[1].position, 630);
  answerLast(R"({"next_time": 10})");
  advance(10);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_DOUBLE_EQ(sent[2].at - t0, 15);
  answerLast(R"({"next_time": 10})");
  pings->cancel();
  advance(30);
  EXPECT_EQ(sent.size(), 3u);
  // A chain let go of with a ping pending sends nothing more.
  answerLast(R"({"next_time": 10})");
  pings.reset();
  advance(30);
  EXPECT_EQ(sent.size(), 3u);
}

TEST_F(StreamSessionPingsTest, ServiceSendsTheQueriesToThePingAddress) {
  auto service = std::make_shared<UplynkPingService>();
  int replies = 0;
  service->sendStartEventWithSuccessAndFailure([&](const platform::Value&) { ++replies; });  // no address: nothing
  service->setPingURL(baseUrl() + "/uplynk/session/ping/0123456789abcdef0123456789abcdef.json");
  int failures = 0;
  service->sendStartEventWithSuccessAndFailure(nullptr, [&] { ++failures; });  // no such session: a 404
  // Waiting for the first failure before sending the seek fixes the order of the recorded
  // requests: start at index 0, seek at index 1.
  ASSERT_TRUE(runUntil([&] { return failures == 1; }));
  service->sendSeekEventWithPositionSuccessAndFailure(630, nullptr, [&] { ++failures; });
  ASSERT_TRUE(runUntil([&] { return failures == 2; }));
  auto requests = requestsTo("/uplynk/session/ping/");
  ASSERT_EQ(requests.size(), 2u);
  // A missing parameter reads as "-", so a failed comparison tells it apart from an empty one.
  auto q = [](const backend::RequestRecord& r, const char* k) {
    auto it = r.query.find(k);
    return it == r.query.end() ? std::string("-") : it->second;
  };
  EXPECT_EQ(q(requests[0], "v") + " " + q(requests[0], "pt") + " " + q(requests[0], "ev"), "1 0 start");
  EXPECT_EQ(q(requests[1], "v") + " " + q(requests[1], "ev"), "1 seek");
  EXPECT_DOUBLE_EQ(std::stod(q(requests[1], "pt")), 630);  // the client's number form; read as a number
  EXPECT_EQ(replies, 0);
}
