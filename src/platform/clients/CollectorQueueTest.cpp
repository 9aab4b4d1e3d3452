// The analytics clients' delivery against the collectors of the in-process back end: hits over HTTPS but to
// this machine, a restart while the collector is down, a full queue, and what the collector takes.
#include "platform/clients/AttributionClient.h"
#include "platform/clients/AudienceMeasurementClient.h"
#include "platform/clients/CollectorQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpSessionManager.h"
#include "testing/BackendFixture.h"

#include <fstream>
#include <set>

namespace {

using clients::CollectorQueue;
using platform::Value;

constexpr const char* kPublisher = "40917768";
constexpr const char* kSecret = "5eb2aa554274aa253ff03d03d2acd777";

TEST(CollectorAddress, HitsGoOverHttpsExceptToThisMachine) {
  struct Case {
    const char* address;
    bool secure;
    const char* expected;
  } cases[] = {
      {"http://collector.example/c", false, "https://collector.example/c"},
      {"collector.example/c", false, "https://collector.example/c"},
      {"https://collector.example/c", false, "https://collector.example/c"},
      {"http://127.0.0.1:8080/c", false, "http://127.0.0.1:8080/c"},
      {"127.0.0.1:8080/c", false, "http://127.0.0.1:8080/c"},
      {"127.0.0.1:8080/c", true, "https://127.0.0.1:8080/c"},
      {"http://localhost/c", true, "http://localhost/c"},
      {"http://127.0.0.1.example/c", false, "https://127.0.0.1.example/c"},
      {"ftp://collector.example/c", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clients::secureCollectorAddress(c.address, c.secure), c.expected) << c.address;
}

// Placeholders such as %VERSION% sit in the path or query, where they must not spoil the result. A
// port stays part of the origin, and a missing scheme, a missing host or a scheme other than
// http(s) gives nullopt.
TEST(CollectorAddress, TheServicesOriginIsReadFromAConfigurationAddressWithPlaceholders) {
  struct Case {
    const char* address;
    std::optional<std::string> origin;
  } cases[] = {
      {"https://services.example/config?cv=%VERSION%", "https://services.example"},
      {"http://127.0.0.1:8080/config/%BRANDID%/%VERSION%.json", "http://127.0.0.1:8080"},
      {"https://services.example:8443", "https://services.example:8443"},
      {"https://services.example?x=%ZZ", "https://services.example"},
      {"ftp://services.example/config", std::nullopt},
      {"https:///config", std::nullopt},
      {"services.example/config", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(clients::servicesOriginOf(c.address), c.origin) << c.address;
}

// Runs queues against the in-process back end and collects console lines, so that tests can check
// what was reported as well as what was sent.
class CollectorQueueTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    platform::Log::setSink([this](const std::string& line) { console.push_back(line); });
  }
  // Waits for the worker first, so no file task of this test runs on into the next one. The sink
  // captures this fixture and has to be taken out before the fixture goes away.
  void TearDown() override {
    CollectorQueue::waitForStoreForTesting();
    platform::Log::setSink({});
    clients::setLocalServicesBase(std::nullopt);
    BackendTest::TearDown();
  }
  clients::CollectorCredentials credentials() const {
    return {baseUrl() + "/collect/measurement", "publisherId", kPublisher, kSecret};
  }
  // Returns after the stored events have been merged, so pending() already counts them. The file
  // name is the same on each call, which makes a second call in one test act as a restart of the
  // program.
  std::shared_ptr<CollectorQueue> loadedQueue(std::size_t capacity = CollectorQueue::kDefaultCapacity) {
    auto q = CollectorQueue::make("Test", "TestQueue.json", capacity);
    EXPECT_TRUE(runUntil([&] { return q->loaded(); }, 5));
    return q;
  }
  // The number n marks each event, so collectedNumbers() can show both which events arrived and in
  // what order.
  static Value stop(int n) { return {{"type", "stop"}, {"n", n}}; }
  std::vector<int> collectedNumbers() {
    std::vector<int> out;
    for (const auto& e : services().collectedEvents("measurement")) out.push_back(e["event"]["n"].get<int>());
    return out;
  }
  std::vector<std::string> console;
};

TEST_F(CollectorQueueTest, ARestartWhileTheCollectorIsDownSendsEveryEventOnceWhenItIsBack) {
  {
    auto down = loadedQueue();
    services().setFault("/collect/measurement", {backend::Fault::Status, 503});
    down->setCredentials(credentials());
    // The loop does not run between these adds, so the three events go out in a single batch.
    for (int n = 1; n <= 3; ++n) down->add(stop(n));
    ASSERT_TRUE(runUntil([&] { return requestsTo("/collect/").size() == 1 && down->pending() == 3; }, 5));
    // The condition is never true, so this just runs the loop for 0.2 seconds and lets the 503 be
    // handled.
    runUntil([] { return false; }, 0.2);
    EXPECT_EQ(down->pending(), 3u) << "nothing is lost while the collector is down";
    // The snapshot with the three events must be on disk before the next queue reads the file.
    CollectorQueue::waitForStoreForTesting();
  }  // the process ends before the next try
  services().clearFaults();
  auto up = loadedQueue();
  EXPECT_EQ(up->pending(), 3u) << "the events came back from the store";
  // Added before the credentials are set, so event 4 joins the three stored ones in one batch,
  // behind them.
  up->add(stop(4));
  up->setCredentials(credentials());
  ASSERT_TRUE(runUntil([&] { return up->pending() == 0; }, 5));
  EXPECT_EQ(collectedNumbers(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(requestsTo("/collect/").size(), 2u) << "one failed batch, then one batch of all four";

  // A third start finds nothing left to send.
  CollectorQueue::waitForStoreForTesting();
  // The emptied queue was saved when its batch was taken, and the wait above put that on disk; the
  // next queue must find no events there.
  up.reset();
  auto again = loadedQueue();
  again->setCredentials(credentials());
  runUntil([] { return false; }, 0.3);
  EXPECT_EQ(again->pending(), 0u);
  EXPECT_EQ(requestsTo("/collect/").size(), 2u);
  // Failures were logged along the way, and neither the secret nor the collector's address may
  // show up in those lines.
  for (const auto& line : console) {
    EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    EXPECT_EQ(line.find(baseUrl()), std::string::npos) << line;
  }
  // The retry after a failure waits for its pause on the application's clock.
  EXPECT_EQ(std::count_if(console.begin(), console.end(),
                          [](const std::string& l) { return l.find("next try in 5 s") != std::string::npos; }),
            1);
}

TEST_F(CollectorQueueTest, ADamagedStoreStartsEmptySayingSoAndIsReplacedByTheNextWrite) {
  // Three ways to be unusable: text that is not JSON, another version number, and events that are
  // an object where an array is expected.
  for (const char* content : {"not json", R"({"version":2,"events":[]})", R"({"version":1,"events":{}})"}) {
    // Each round counts its own console lines, so those of the round before have to go.
    console.clear();
    {
      std::ofstream(dataDir() + "/TestQueue.json") << content;
    }
    auto q = loadedQueue();
    EXPECT_EQ(q->pending(), 0u) << content;
    EXPECT_EQ(std::count_if(console.begin(), console.end(),
                            [](const std::string& l) { return l.find("cannot be read") != std::string::npos; }),
              1)
        << content;
    q->add(stop(1));
    CollectorQueue::waitForStoreForTesting();
    q.reset();
    // Reading the file back shows that the write replaced the damaged content with a store that
    // loads, holding the one new event.
    auto again = loadedQueue();
    EXPECT_EQ(again->pending(), 1u) << content;
    CollectorQueue::waitForStoreForTesting();
  }
}

TEST_F(CollectorQueueTest, AFailedBatchIsTriedAgainAfterItsPause) {
  auto q = loadedQueue();
  services().setFault("/collect/measurement", {backend::Fault::Status, 500});
  q->setCredentials(credentials());
  q->add(stop(1));
  ASSERT_TRUE(runUntil([&] { return requestsTo("/collect/").size() == 1; }, 5));
  // Lets the failure be handled, so that the 5 second pause has begun before the clock is moved
  // on.
  runUntil([] { return false; }, 0.2);
  services().clearFaults();
  // 4.9 seconds falls just short of the first pause of 5; the further 0.2 below makes 5.1 and sets
  // off the retry.
  advance(4.9);
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(requestsTo("/collect/").size(), 1u) << "not before the pause";
  advance(0.2);
  ASSERT_TRUE(runUntil([&] { return q->pending() == 0; }, 5));
  EXPECT_EQ(collectedNumbers(), (std::vector<int>{1}));
}

TEST_F(CollectorQueueTest, AFullQueueDropsItsOldestEventsSayingSoOnce) {
  auto q = loadedQueue(3);
  // With room for three, adding 4 drops 1 and adding 5 drops 2. Each drop writes its own line,
  // hence the count of two, and 3, 4 and 5 are left to send.
  for (int n = 1; n <= 5; ++n) q->add(stop(n));  // no collector yet
  EXPECT_EQ(q->pending(), 3u);
  EXPECT_EQ(std::count_if(console.begin(), console.end(),
                          [](const std::string& l) { return l.find("oldest event was dropped") != std::string::npos; }),
            2);
  q->setCredentials(credentials());
  ASSERT_TRUE(runUntil([&] { return q->pending() == 0; }, 5));
  EXPECT_EQ(collectedNumbers(), (std::vector<int>{3, 4, 5}));
}

// Posts to the collector directly, without a CollectorQueue, because the queue gives each event a
// fresh id and so could not repeat a batch or send a malformed one on purpose.
TEST_F(CollectorQueueTest, TheCollectorChecksThePublisherAndKeepsEachEventOnce) {
  auto session = net::HttpSessionManager::manager();
  session->setRequestSerializer(net::JsonRequestSerializer::serializer());
  session->setResponseSerializer(net::HttpResponseSerializer::serializer());
  // Sends one request and runs the loop until either callback has set the status. The callbacks
  // write to a local variable, so the answer has to be awaited here. A failure without a response
  // gives -1.
  auto post = [&](const std::string& publisher, const std::string& secret, const Value& events) {
    session->requestSerializer()->setValueForHTTPHeaderField("Bearer " + secret, "Authorization");
    std::optional<long> status;
    session->POST(
        baseUrl() + "/collect/measurement", Value{{"publisherId", publisher}, {"events", events}},
        [&](const auto& task, const auto&) { status = task->response() ? task->response()->statusCode : 0; },
        [&](const auto&, const platform::Error& e) { status = e.response ? e.response->statusCode : -1; });
    EXPECT_TRUE(runUntil([&] { return status.has_value(); }, 5));
    return status.value_or(0);
  };
  Value batch{{{"id", "a"}, {"type", "stop"}, {"n", 1}},
              {{"id", "b"}, {"type", "contentPlay"}, {"mediaType", -1}, {"metadata", {{"ns_st_ci", "v-1"}}}, {"n", 2}}};
  // The order matters: the refused cases come first and must leave nothing behind, then the same
  // batch is sent twice. Both sendings get 204, yet the collector ends up with events 1 and 2 once
  // each.
  struct Case {
    const char* what;
    std::string publisher, secret;
    Value events;
    long status;
  } cases[] = {
      {"wrong secret", kPublisher, "0000", batch, 401},
      {"unknown publisher", "12345678", kSecret, batch, 401},
      {"no events", kPublisher, kSecret, Value::array(), 400},
      {"an event without its type's fields", kPublisher, kSecret, Value{{{"id", "c"}, {"type", "adPlay"}}}, 400},
      {"taken", kPublisher, kSecret, batch, 204},
      {"the same batch again", kPublisher, kSecret, batch, 204},
  };
  for (const auto& c : cases) EXPECT_EQ(post(c.publisher, c.secret, c.events), c.status) << c.what;
  EXPECT_EQ(collectedNumbers(), (std::vector<int>{1, 2}));
}

TEST_F(CollectorQueueTest, TheClientsSendWhatTheirCallsSayToTheCollectorsTheBrandNames) {
  // Brand settings that hold a path alone are resolved against this base, which leads the clients
  // to the in-process back end.
  clients::setLocalServicesBase(baseUrl());
  auto client = clients::AudienceMeasurementClient::sharedInstance();
  auto streaming = client->makeStreamingAnalytics();
  streaming->notifyAdPlay(Value::object(), 200);  // before the start: waits
  client->addPublisherConfiguration(kPublisher, kSecret);
  client->setPersistentLabel("c4", "Zelvor Channel");
  client->start();
  streaming->notifyContentPlay({{"ns_st_ci", "v-1"}}, -1);
  // Six notify calls make four events: this repeated play and the second stop below change nothing
  // and send nothing.
  streaming->notifyContentPlay({{"ns_st_ci", "v-1"}}, -1);  // nothing changes
  streaming->notifyStop();
  streaming->notifyStop();
  streaming->notifyContentPlay({{"ns_st_ci", "v-2"}}, -1);
  ASSERT_TRUE(runUntil([&] { return client->queue()->pending() == 0 && client->queue()->loaded(); }, 5));
  std::vector<std::string> seen;
  // Flattens each event to its type, content id and media type, leaving out what it lacks, so
  // "contentPlay v-1 -1" and a bare "stop" can be compared as text.
  for (const auto& e : services().collectedEvents("measurement")) {
    std::string line = e["event"]["type"].get<std::string>();
    if (const auto* m = platform::find(e["event"], "metadata"); m && m->contains("ns_st_ci"))
      line += " " + (*m)["ns_st_ci"].get<std::string>();
    if (const auto* t = platform::find(e["event"], "mediaType")) line += " " + t->dump();
    seen.push_back(line);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"adPlay 200", "contentPlay v-1 -1", "stop", "contentPlay v-2 -1"}));
  // Labels travel once per batch, beside the events, so they are looked for in the request body
  // and not in the collected events.
  auto batch = platform::parseJson(requestsTo("/collect/measurement").back().body).value_or(Value());
  EXPECT_EQ(batch["labels"], (Value{{"c4", "Zelvor Channel"}}));

  auto attribution = clients::AttributionClient::startWithParameters(
      {{"appId", "zelvor-zev-attribution"}, {"generateDeviceId", "1"}, {"logging", "0"}});
  // The empty value is deliberate: it must arrive as an empty string and not be left out.
  attribution->sendEventWithValue("_AuthSuccess-vod", "");
  ASSERT_TRUE(runUntil([&] { return services().collectedEvents("attribution").size() == 1; }, 5));
  auto kept = services().collectedEvents("attribution")[0];
  EXPECT_EQ(kept["publisher"], "zelvor-zev-attribution");
  EXPECT_EQ(kept["event"]["name"], "_AuthSuccess-vod");
  EXPECT_EQ(kept["event"]["value"], "");
  // The device id also belongs to the batch and not to the event, and its content is not fixed, so
  // the test asks just for a text that is not empty.
  auto sent = platform::parseJson(requestsTo("/collect/attribution").back().body).value_or(Value());
  EXPECT_TRUE(sent["device_id"].is_string() && !sent["device_id"].get<std::string>().empty());
}

}  // namespace
