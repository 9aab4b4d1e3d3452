/*
 * Drives HttpSessionManager end to end against a loopback server that the fixture starts for each
 * test. Most tests call run(), which sends one GET or POST, pumps the run loop until a block has
 * fired and returns an Outcome. What was sent is then checked in one of two ways: echoed() unpacks
 * the JSON in which /echo describes the request, and requests() returns the server's own log.
 * Tests about cancelling, ownership, threads and caller-built requests use the session directly,
 * since they need to act while a request is pending.
 */
#include "platform/net/HttpSessionManager.h"

#include "platform/net/CookieStorage.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/UrlErrors.h"
#include "platform/net/LoopbackServer.h"
#include "platform/net/NetworkActivityIndicatorManager.h"
#include "platform/net/RequestLimits.h"
#include "testing/ZelvorTest.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using net::HttpSessionManager;
using net::ResponseObject;
using net::SessionDataTask;

// What one request ended with.
struct Outcome {
  // Set by whichever block runs. With done true and succeeded false the failure block ran; with
  // both false the wait ran out.
  bool done = false;
  bool succeeded = false;
  // Stays nil after a failure, but an empty body gives nil as well, so check succeeded before
  // drawing conclusions from it.
  ResponseObject object;
  std::optional<platform::Error> error;
  std::optional<platform::HttpUrlResponse> response;
  // Recorded inside the block itself, because run() could not tell afterwards which thread it ran
  // on.
  bool onMainThread = false;
};

class HttpSessionManagerTest : public ZelvorTest {
 protected:
  void SetUp() override {
    // The base class goes first here and in TearDown too, so the two orders are not mirror images.
    ZelvorTest::SetUp();
    server_.start();
  }
  void TearDown() override {
    ZelvorTest::TearDown();  // drops the transfers first, then the server can stop at once
    server_.stop();
  }
  std::string url(const std::string& path) const { return server_.url(path); }
  // The server logs a request once it has answered it, which may be just after the client saw the reply.
  std::vector<net::testing::RecordedRequest> requests(size_t atLeast = 1) {
    // The result of this wait is ignored: after two seconds the log is returned even if it is
    // short. Callers therefore assert its size before they index into it.
    runUntil([&] { return server_.requests().size() >= atLeast; }, 2);
    return server_.requests();
  }

  net::testing::LoopbackServer server_;

  // Runs one request to its end and returns how it ended.
  Outcome run(const std::shared_ptr<HttpSessionManager>& session, const std::string& method, const std::string& u,
              const platform::Value& params = nullptr, double timeout = 5) {
    // Shared and captured by value, so a block that fires after the wait has run out still writes
    // to live memory instead of a stack frame that is gone.
    auto out = std::make_shared<Outcome>();
    auto success = [out](const std::shared_ptr<SessionDataTask>& t, const ResponseObject& o) {
      out->done = out->succeeded = true;
      out->object = o;
      out->response = t->response();
      out->onMainThread = platform::RunLoop::main().isMainThread();
    };
    auto failure = [out](const std::shared_ptr<SessionDataTask>& t, const platform::Error& e) {
      out->done = true;
      out->error = e;
      out->response = t->response();
      out->onMainThread = platform::RunLoop::main().isMainThread();
    };
    // Anything other than "GET" is sent as a POST.
    if (method == "GET") session->GET(u, params, success, failure);
    else session->POST(u, params, success, failure);
    // The timeout here is how long the test waits, not the request's own time-out. EXPECT is used
    // because the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(runUntil([&] { return out->done; }, timeout)) << method << " " << u;
    return *out;
  }

  // A failed request is recorded with its error text and code. An empty object then stands in, so
  // the null pointer from json() is not dereferenced.
  platform::Value echoed(const Outcome& o) {
    EXPECT_TRUE(o.succeeded) << (o.error ? o.error->localizedDescription() + " " + std::to_string(o.error->code) : "");
    return o.object.json() ? *o.object.json() : platform::Value::object();
  }
};

TEST_F(HttpSessionManagerTest, GetEncodesParametersInTheQuery) {
  auto session = HttpSessionManager::manager();
  // The URL already has a query, so this also covers joining: fixed=1 must survive next to the
  // added parameters.
  auto o = run(session, "GET", url("/echo?fixed=1"),
               platform::Value{{"b", "x y&z=1"}, {"a", 2}, {"list", {"p", "q"}}});
  const auto e = echoed(o);
  EXPECT_EQ(e["method"], "GET");
  EXPECT_EQ(e["query"]["fixed"], "1");
  // The number 2 comes back as the string "2", since a query carries only text.
  EXPECT_EQ(e["query"]["a"], "2");
  EXPECT_EQ(e["query"]["b"], "x y&z=1");
  EXPECT_EQ(e["query"]["list[]"], (platform::Value{"p", "q"}));
  ASSERT_TRUE(o.response);
  EXPECT_EQ(o.response->statusCode, 200);
  EXPECT_EQ(o.response->mimeType(), "application/json");
  // rfind with position 0 matches only at the start, which makes this a prefix test: the response
  // URL must be the one with the query.
  EXPECT_EQ(o.response->url.rfind(url("/echo?"), 0), 0u) << o.response->url;
  EXPECT_TRUE(o.onMainThread);
  auto log = requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].path, "/echo");
}

TEST_F(HttpSessionManagerTest, PostSendsFormOrJsonBody) {
  const platform::Value params{{"brand", "kz"}, {"n", 3}, {"text", "a b&c"}};
  {
    auto form = HttpSessionManager::manager();
    const auto e = echoed(run(form, "POST", url("/echo"), params));
    EXPECT_EQ(e["method"], "POST");
    EXPECT_EQ(e["headers"]["Content-Type"], "application/x-www-form-urlencoded");
    // Form fields lose their type: the number 3 arrives as "3".
    EXPECT_EQ(e["form"], (platform::Value{{"brand", "kz"}, {"n", "3"}, {"text", "a b&c"}}));
    // The raw body pins what the decoded form cannot show: keys in ascending order, a space
    // written as %20 and not as a plus sign, and the ampersand inside a value written as %26.
    EXPECT_EQ(e["body"], "brand=kz&n=3&text=a%20b%26c");
  }
  {
    auto json = HttpSessionManager::manager();
    json->setRequestSerializer(net::JsonRequestSerializer::serializer());
    const auto e = echoed(run(json, "POST", url("/echo"), params));
    EXPECT_EQ(e["headers"]["Content-Type"], "application/json");
    // Comparing with params itself shows that a JSON body keeps types, so n is still the number 3.
    EXPECT_EQ(e["json"], params);
  }
  {
    // A form POST without fields still goes out, with an empty body.
    auto form = HttpSessionManager::manager();
    const auto e = echoed(run(form, "POST", url("/echo"), platform::Value::object()));
    EXPECT_EQ(e["body"], "");
  }
}

TEST_F(HttpSessionManagerTest, HeadersStayOnTheSessionUntilSetAgain) {
  auto session = HttpSessionManager::manager();
  auto other = HttpSessionManager::manager();
  session->requestSerializer()->setValueForHTTPHeaderField("JWT one", "Authorization");
  session->requestSerializer()->setValueForHTTPHeaderField("1.0", "appversion");
  echoed(run(session, "GET", url("/echo")));
  echoed(run(session, "GET", url("/echo")));  // nothing set for this one
  // The lower-case name has to replace the header set above as "Authorization"; entry 2 of the log
  // checks that.
  session->requestSerializer()->setValueForHTTPHeaderField("JWT two", "authorization");
  echoed(run(session, "POST", url("/echo"), platform::Value::object()));
  echoed(run(other, "GET", url("/echo")));

  // Each run() finished before the next began, so entries 0 to 3 follow the order of the calls
  // above.
  auto log = requests(4);
  ASSERT_EQ(log.size(), 4u);
  auto header = [&](size_t i, const char* name) { return log[i].header(name); };
  EXPECT_EQ(header(0, "Authorization"), "JWT one");
  EXPECT_EQ(header(1, "Authorization"), "JWT one");
  EXPECT_EQ(header(1, "appversion"), "1.0");
  EXPECT_EQ(header(2, "Authorization"), "JWT two");
  EXPECT_EQ(header(2, "appversion"), "1.0");
  EXPECT_EQ(header(3, "Authorization"), "<none>");  // another session does not share them
}

TEST_F(HttpSessionManagerTest, StatusOutsideTheSuccessRangeFailsWithTheResponseAttached) {
  auto session = HttpSessionManager::manager();
  // 300 is the first status above the accepted range, so it pins the upper edge.
  for (int status : {500, 404, 401, 300}) {
    auto o = run(session, "GET", url("/status/" + std::to_string(status) + "?x=1"));
    ASSERT_TRUE(o.error) << status;
    EXPECT_EQ(o.error->domain, platform::kUrlErrorDomain);
    EXPECT_EQ(o.error->code, platform::kUrlErrorBadServerResponse) << status;
    ASSERT_TRUE(o.error->response) << status;
    EXPECT_EQ(o.error->response->statusCode, status);
    EXPECT_EQ(o.error->response->url, url("/status/" + std::to_string(status) + "?x=1"));
  }
  // 204 lies inside the range and has no body, so it must pass without a content type check and
  // give a nil object.
  auto ok = run(session, "GET", url("/status/204"));
  EXPECT_TRUE(ok.succeeded);
  EXPECT_TRUE(ok.object.isNil());
}

TEST_F(HttpSessionManagerTest, EmptyBodyGivesNoObjectAndIsToldApartFromJsonNull) {
  auto session = HttpSessionManager::manager();
  auto empty = run(session, "GET", url("/empty"));
  ASSERT_TRUE(empty.succeeded);
  EXPECT_TRUE(empty.object.isNil());
  EXPECT_EQ(empty.object.json(), nullptr);
  ASSERT_TRUE(empty.response);
  EXPECT_EQ(empty.response->statusCode, 200);

  // A JSON null is still a value: json() returns a pointer, and the Value behind it is null. For
  // the empty body above the pointer itself is null.
  auto null = run(session, "GET", url("/null"));
  ASSERT_TRUE(null.succeeded);
  EXPECT_FALSE(null.object.isNil());
  ASSERT_NE(null.object.json(), nullptr);
  EXPECT_TRUE(null.object.json()->is_null());
}

TEST_F(HttpSessionManagerTest, ReaderFailures) {
  auto session = HttpSessionManager::manager();
  auto malformed = run(session, "GET", url("/malformed"));
  ASSERT_TRUE(malformed.error);
  // The domain matters as much as the code here: a parse failure belongs to Cocoa, while a refused
  // status or content type belongs to the URL domain.
  EXPECT_EQ(malformed.error->domain, platform::kCocoaErrorDomain);
  EXPECT_EQ(malformed.error->code, net::kCocoaPropertyListReadCorruptError);

  auto png = run(session, "GET", url("/image.png"));  // JSON reader, image reply
  ASSERT_TRUE(png.error);
  EXPECT_EQ(png.error->code, platform::kUrlErrorCannotDecodeContentData);
  ASSERT_TRUE(png.error->response);
  // The status was fine, so only the content type can have caused the refusal.
  EXPECT_EQ(png.error->response->statusCode, 200);

  // Swapping the reader on the same session affects the next request, so the path refused a moment
  // ago now decodes.
  session->setResponseSerializer(net::ImageResponseSerializer::serializer());
  auto image = run(session, "GET", url("/image.png"));
  ASSERT_TRUE(image.succeeded);
  ASSERT_TRUE(image.object.image());
  EXPECT_GT(image.object.image()->width, 0);

  // The plain reader has no list of accepted types, so an image passes through as bytes.
  session->setResponseSerializer(net::HttpResponseSerializer::serializer());
  auto raw = run(session, "GET", url("/image.jpg"));
  ASSERT_TRUE(raw.succeeded);
  ASSERT_TRUE(raw.object.data());
  EXPECT_GT(raw.object.data()->size(), 3u);
}

TEST_F(HttpSessionManagerTest, StalledReplyTimesOut) {
  auto session = HttpSessionManager::manager();
  // The request gives up after 0.3 seconds, long before the ten seconds that run() is told to
  // wait, so a failure here is the request's own.
  session->requestSerializer()->setTimeoutInterval(0.3);
  auto o = run(session, "GET", url("/stall"), nullptr, 10);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(o.error->code, platform::kUrlErrorTimedOut);
  // A time-out comes from the transport and not from a reader, so no response is attached.
  EXPECT_FALSE(o.error->response);
}

TEST_F(HttpSessionManagerTest, ActivityIndicatorShowsWhileATransferRunsOnceEnabled) {
  auto& indicator = net::NetworkActivityIndicatorManager::sharedManager();
  auto session = HttpSessionManager::manager();
  session->requestSerializer()->setTimeoutInterval(0.3);
  bool done = false;
  // The generic parameter pack lets one lambda serve as both the success and the failure block.
  auto end = [&done](auto&&...) { done = true; };
  indicator.setEnabled(false);
  session->GET(url("/stall"), nullptr, end, end);
  EXPECT_FALSE(indicator.isNetworkActivityIndicatorVisible());
  // Enabling in mid-transfer must show the indicator for a request that began while it was
  // disabled.
  indicator.setEnabled(true);
  EXPECT_TRUE(indicator.isNetworkActivityIndicatorVisible());
  ASSERT_TRUE(runUntil([&] { return done; }, 10));
  EXPECT_FALSE(indicator.isNetworkActivityIndicatorVisible());
  // The manager is shared by the whole process, so it is switched off again for the tests that
  // follow.
  indicator.setEnabled(false);
}

TEST_F(HttpSessionManagerTest, TransportFailures) {
  auto session = HttpSessionManager::manager();
  auto dropped = run(session, "GET", url("/cut"));
  ASSERT_TRUE(dropped.error);
  EXPECT_EQ(dropped.error->code, net::kUrlErrorNetworkConnectionLost);

  // A port that nobody listens on: bind one, then close it.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  // The port is left at 0 from the zero initialisation, so the system picks a free one;
  // getsockname then reads back which one it was.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  // The port is stored in network byte order, hence ntohs before it goes into the URL.
  auto refused = run(session, "GET", "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x");
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, platform::kUrlErrorCannotConnectToHost);

  // Unsupported schemes have to arrive through the failure block like other errors.
  for (std::string bad : {"ftp://127.0.0.1/x", "file:///etc/passwd"}) {
    auto o = run(session, "GET", bad);
    ASSERT_TRUE(o.error) << bad;
    EXPECT_EQ(o.error->code, net::kUrlErrorUnsupportedUrl) << bad;
  }
}

TEST_F(HttpSessionManagerTest, CancelFailsWithCancelledLater) {
  auto session = HttpSessionManager::manager();
  std::optional<platform::Error> error;
  // The success block may be null, because start tests each block before calling it.
  auto task = session->GET(url("/stall"), nullptr, nullptr,
                           [&](const std::shared_ptr<SessionDataTask>&, const platform::Error& e) { error = e; });
  // Waits until the server is holding the request, so that cancel() meets a transfer that is
  // really running.
  ASSERT_TRUE(runUntil([&] { return server_.stalled > 0; }));
  task->cancel();
  EXPECT_FALSE(error);  // never inside cancel()
  ASSERT_TRUE(runUntil([&] { return error.has_value(); }));
  EXPECT_EQ(error->code, platform::kUrlErrorCancelled);
  // Cancelling does not leave a state of its own behind once the block has run: the task is
  // Completed, and the engine no longer counts it.
  EXPECT_EQ(task->state(), SessionDataTask::State::Completed);
  EXPECT_EQ(net::HttpEngine::shared()->runningTaskCount(), 0u);
}

// A model that lets go of itself while its request runs still gets the reply; afterwards the blocks are
// gone and the model with them.
TEST_F(HttpSessionManagerTest, RequestKeepsItsOwnerAliveUntilTheCompletionRan) {
  // The model owns the manager while the blocks capture the model, so its lifetime depends on
  // those blocks being released.
  struct Model {
    std::shared_ptr<HttpSessionManager> manager = HttpSessionManager::manager();
    int replies = 0;
  };
  auto model = std::make_shared<Model>();
  // Watches the model without keeping it alive.
  std::weak_ptr<Model> weak = model;
  bool called = false;
  model->manager->GET(url("/echo"), nullptr,
                      [model, &called](const std::shared_ptr<SessionDataTask>&, const ResponseObject&) {
                        ++model->replies;
                        called = true;
                      },
                      [model](const std::shared_ptr<SessionDataTask>&, const platform::Error&) {});
  // From here on only the two blocks hold the model.
  model.reset();
  EXPECT_FALSE(weak.expired());
  ASSERT_TRUE(runUntil([&] { return called; }));
  // The failure block never ran but holds the model too, so this passes only if both blocks were
  // released.
  EXPECT_TRUE(weak.expired());
}

TEST_F(HttpSessionManagerTest, TransfersRunConcurrently) {
  // Five requests, each held one second by the back end, finish in well under five seconds.
  auto session = HttpSessionManager::manager();
  // A plain int is enough, because the blocks run on the main thread, which is also the one that
  // waits.
  int done = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i)
    session->GET(url("/echo"), platform::Value{{"i", i}, {"delay", 1}},
                 [&](const std::shared_ptr<SessionDataTask>&, const ResponseObject&) { ++done; },
                 [&](const std::shared_ptr<SessionDataTask>&, const platform::Error&) { ++done; });
  // One after another the requests would need at least five seconds and miss this limit of four.
  ASSERT_TRUE(runUntil([&] { return done == 5; }, 4.0));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 4.0);
}

TEST_F(HttpSessionManagerTest, RequestFromAnotherThreadCompletesOnTheMainThread) {
  auto session = HttpSessionManager::manager();
  std::atomic<bool> done{false};
  bool onMain = false;
  std::thread worker([&] {
    session->GET(url("/echo"), nullptr,
                 [&](const std::shared_ptr<SessionDataTask>&, const ResponseObject&) {
                   onMain = platform::RunLoop::main().isMainThread();
                   done = true;
                 },
                 nullptr);
  });
  // Joining first proves that GET returned on the worker without the main loop turning; the block
  // can run only once runUntil pumps it.
  worker.join();
  ASSERT_TRUE(runUntil([&] { return done.load(); }));
  EXPECT_TRUE(onMain);
}

TEST_F(HttpSessionManagerTest, DataTaskWithOwnRequestUsesTheSessionReader) {
  auto session = HttpSessionManager::manager();
  // Set on the session's serializer, which a caller-built request bypasses, so the server must not
  // see it.
  session->requestSerializer()->setValueForHTTPHeaderField("not for built requests", "X-Session");
  // With the plain reader the echo arrives as raw bytes, which is why the test parses it itself
  // further down.
  session->setResponseSerializer(net::HttpResponseSerializer::serializer());
  auto request = net::UrlRequest::requestWithUrl(url("/echo"));
  request.timeoutInterval = 10;
  request.cachePolicy = net::UrlRequest::CachePolicy::ReloadIgnoringLocalCacheData;
  request.setValueForHTTPHeaderField("yes", "X-Own");
  bool done = false;
  ResponseObject object;
  auto task = session->dataTaskWithRequestCompletionHandler(
      request, [&](const std::optional<platform::HttpUrlResponse>& response, const ResponseObject& o,
                   const std::optional<platform::Error>& error) {
        EXPECT_FALSE(error);
        EXPECT_TRUE(response);
        object = o;
        done = true;
      });
  // Unlike GET and POST, this call leaves the start to the caller.
  EXPECT_EQ(task->state(), SessionDataTask::State::Suspended);
  task->resume();
  ASSERT_TRUE(runUntil([&] { return done; }));
  ASSERT_TRUE(object.data());
  auto echoed = platform::parseJson(std::string(object.data()->begin(), object.data()->end()));
  ASSERT_TRUE(echoed);
  EXPECT_EQ((*echoed)["headers"]["X-Own"], "yes");
  EXPECT_FALSE((*echoed)["headers"].contains("X-Session"));
}

TEST_F(HttpSessionManagerTest, HeaderValuesCannotInjectLines) {
  auto session = HttpSessionManager::manager();
  // The value holds a line break followed by text shaped like another header. The check is that
  // the server sees no separate X-Injected header; what becomes of X-Test is not pinned.
  session->requestSerializer()->setValueForHTTPHeaderField("a\r\nX-Injected: 1", "X-Test");
  echoed(run(session, "GET", url("/echo")));
  auto log = requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].header("X-Injected"), "<none>");
}

// Every reply is bounded in size, by the kind of reply the request reads, by the reader or by the request
// itself; past the bound the request fails with -1103, whether the length was declared or not.
TEST_F(HttpSessionManagerTest, RepliesPastTheirBodyLimitFail) {
  // Taken from the constant, so the cases below move along if the default changes.
  const std::size_t jsonLimit = net::RequestLimits::kJsonDefault.maximumBodyBytes;
  struct Case {
    const char* what;
    std::string path;
    // A factory and not a reader, so the readers are created inside the loop, one for each case.
    std::function<std::shared_ptr<net::HttpResponseSerializer>()> reader;
    bool succeeds;
  };
  auto json = [] { return net::JsonResponseSerializer::serializer(); };
  auto jsonLimited = [] {
    auto r = net::JsonResponseSerializer::serializer();
    // Sizes of 1000 and 1001 bytes in the cases below show that the bound is inclusive: 1000
    // passes and 1001 fails.
    r->setMaximumResponseLength(1000);
    return r;
  };
  auto plain = [] { return std::static_pointer_cast<net::HttpResponseSerializer>(net::HttpResponseSerializer::serializer()); };
  const Case cases[] = {
      {"JSON past the default, length declared", "/big?bytes=" + std::to_string(jsonLimit + 1), json, false},
      {"JSON past the default, chunked", "/big?bytes=" + std::to_string(jsonLimit + 100000) + "&chunked=1", json, false},
      {"JSON well within the default", "/big?bytes=100000&chunked=1", json, true},
      {"the reader's own limit, declared", "/big?bytes=1001", jsonLimited, false},
      {"the reader's own limit, chunked", "/big?bytes=1001&chunked=1", jsonLimited, false},
      {"exactly the reader's limit", "/big?bytes=1000&chunked=1", jsonLimited, true},
      {"plain bytes under the setting for their kind", "/big?bytes=2001", plain, false},
      {"images under the setting for their kind", "/image.png?w=64&h=64",
       [] { return std::static_pointer_cast<net::HttpResponseSerializer>(net::ImageResponseSerializer::serializer()); },
       false},
  };
  // Set before the loop, because a reader without its own limit looks up its kind's setting when a
  // request starts. The plain case asks for 2001 bytes, one more than allowed.
  net::RequestLimits::setForKind(net::ReplyKind::Data, {2000, 60});
  // 50 bytes is less than the 64 by 64 PNG takes, so the image is refused for its size before any
  // decoding.
  net::RequestLimits::setForKind(net::ReplyKind::Image, {50, 60});
  for (const auto& c : cases) {
    auto session = HttpSessionManager::manager();
    session->setResponseSerializer(c.reader());
    auto o = run(session, "GET", url(c.path), nullptr, 20);
    EXPECT_EQ(o.succeeded, c.succeeds) << c.what;
    if (c.succeeds) continue;
    ASSERT_TRUE(o.error) << c.what;
    EXPECT_EQ(o.error->domain, platform::kUrlErrorDomain) << c.what;
    EXPECT_EQ(o.error->code, net::kUrlErrorDataLengthExceedsMaximum) << c.what;
  }

  // A request that states its own limit keeps it.
  auto session = HttpSessionManager::manager();
  auto request = net::UrlRequest::requestWithUrl(url("/big?bytes=600&chunked=1"));
  // The 600 byte reply is far below what the JSON reader would allow, so only the request's own
  // 500 can make it fail.
  request.maximumResponseLength = 500;
  std::optional<platform::Error> error;
  bool done = false;
  session->dataTaskWithRequestCompletionHandler(request, [&](const auto&, const auto&, const auto& e) {
    error = e;
    done = true;
  })->resume();
  ASSERT_TRUE(runUntil([&] { return done; }));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, net::kUrlErrorDataLengthExceedsMaximum);
}

// A reply that keeps dripping bytes is never idle, yet the request still ends at its deadline.
TEST_F(HttpSessionManagerTest, ADrippingReplyEndsAtTheRequestDeadline) {
  auto session = HttpSessionManager::manager();
  // The idle time-out is set to 30 seconds so that it cannot be what ends the request; only the
  // reader's deadline of 0.5 can.
  session->requestSerializer()->setTimeoutInterval(30);
  session->responseSerializer()->setTimeoutIntervalForResource(0.5);
  auto started = std::chrono::steady_clock::now();
  auto o = run(session, "GET", url("/drip?every=0.02"), nullptr, 10);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(o.error);
  EXPECT_EQ(o.error->code, platform::kUrlErrorTimedOut);
  EXPECT_LT(took, 5.0);

  // The setting for the kind applies when neither the reader nor the request states one.
  net::RequestLimits::setForKind(net::ReplyKind::Json, {1u << 20, 0.4});
  // A new manager brings a fresh JSON reader without a deadline of its own, so the 0.4 seconds
  // just set for the kind apply.
  auto o2 = run(HttpSessionManager::manager(), "GET", url("/drip?every=0.02"), nullptr, 10);
  ASSERT_TRUE(o2.error);
  EXPECT_EQ(o2.error->code, platform::kUrlErrorTimedOut);
  // A reply that arrives in time is not affected.
  EXPECT_TRUE(echoed(run(HttpSessionManager::manager(), "GET", url("/echo"))).is_object());
}

// A reply nesting far deeper than any service does is a reply that is not JSON, not a crash.
TEST_F(HttpSessionManagerTest, DeeplyNestedJsonRepliesFailToParse) {
  for (int depth : {10000, 100000}) {
    auto o = run(HttpSessionManager::manager(), "GET", url("/nested?depth=" + std::to_string(depth)));
    ASSERT_TRUE(o.error) << depth;
    EXPECT_EQ(o.error->code, net::kCocoaPropertyListReadCorruptError) << depth;
    // The failure comes from the reader after a complete reply, so the response is attached,
    // unlike with a time-out.
    EXPECT_TRUE(o.error->response) << depth;
  }
  // A depth of 100 must still parse, which shows that the limit stops extreme nesting and not
  // nesting as such.
  auto shallow = run(HttpSessionManager::manager(), "GET", url("/nested?depth=100"));
  EXPECT_TRUE(shallow.succeeded);
}

}  // namespace
