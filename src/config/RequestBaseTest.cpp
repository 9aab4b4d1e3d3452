// Service URLs from the configuration, and the request base over real HTTP: queries, headers that stay
// on a model's session, request ids, empty replies, unsupported request types.
#include "config/BaseDataModel.h"
#include "config/ServiceCallManager.h"
#include "config/layout_service.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

// Keeps the callbacks of every model it is the delegate of, in order of arrival. replies and urls
// grow together, so one index means the same reply in both, while failures are kept apart. Several
// models in one test may share it, which makes its counts run over the whole test.
class Recorder : public BaseDataModelDelegate {
 public:
  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId id) override {
    // A reply without JSON is kept as a null Value rather than skipped, so it still counts as an
    // answer in waitForCallbacks.
    replies.push_back({id, data.json() ? *data.json() : Value()});
    urls.push_back(response ? response->url : "");
  }
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId id) override {
    failures.push_back({id, error});
  }
  // Unset by default. A test that expects a layouttype parameter sets layoutType before it makes
  // the request.
  std::optional<std::string> layoutDataType() override { return layoutType; }

  std::vector<std::pair<ServiceRequestId, Value>> replies;
  std::vector<std::string> urls;
  std::vector<std::pair<ServiceRequestId, platform::Error>> failures;
  std::optional<std::string> layoutType;
};

// Gives each test a configured service manager, a model and a recorder listening to it. A test
// makes a request, waits with waitForCallbacks until the answer is in, and only then looks at what
// the recorder got and what the back end saw through lastRequest.
class RequestBaseTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The module and layout services point at the fixture's own back end, because requests really
    // go there. The templates on host "h" are only filled in and compared as text. No distributor
    // service is listed, and the URL test relies on that gap.
    Value doc = {{"webServices",
                  {{"module", {{"url", baseUrl() + "/module/%ID%"}}},
                   {"layout", {{"url", baseUrl() + "/debug/echo/layout"}}},
                   {"games", {{"url", "http://h/g?brand=%BRANDID%&device=%DEVICEID%&game=%GAMEID%&show=%SHOW%"}}},
                   {"videos", {{"url", "http://h/v?type=-1&show=%SHOW%&season=%SEASON%&video=%VIDEO%&start=%START%&limit=%LIMIT%"}}},
                   {"showlist", {{"url", "http://h/s?show=%SHOW%"}}},
                   {"channels", {{"url", "http://h/c?a=%AFFILIATE%&b=%BRANDID%"}}},
                   {"personalization-bind-anonymous", {{"url", "http://h/t?kvun=%KVUN%"}}}}}};
    manager_ = ServiceCallManager::instance();
    // The configuration has to be in place before a test asks for a URL or a module, since the
    // expected addresses are built from this document.
    manager_->setConfig(clients::RMQConfiguration::fromDocument(doc));
    model_ = std::make_shared<BaseDataModel>();
    recorder_ = std::make_shared<Recorder>();
    model_->setDelegate(recorder_);
  }

  // Copies the newest request into last_ and returns a reference to that copy, so the next call
  // changes what an earlier reference shows. At least one request must have been recorded, as
  // back() on an empty list is undefined.
  const backend::RequestRecord& lastRequest() { return last_ = services().requests().back(); }
  // n is the total since the start of the test, not the number of further answers: the second
  // request of a test waits for 2. Failures count too, so a failed request ends the wait at once,
  // and the tests check the size of replies or failures afterwards to see which it was.
  bool waitForCallbacks(size_t n) {
    return runUntil([&] { return recorder_->replies.size() + recorder_->failures.size() >= n; }, 5);
  }

  std::shared_ptr<ServiceCallManager> manager_;
  std::shared_ptr<BaseDataModel> model_;
  std::shared_ptr<Recorder> recorder_;
  backend::RequestRecord last_;
};

// Compares text only and sends nothing. What a missing value turns into depends on the service: an
// empty game id and an absent show become -1 in the games URL, but an absent show leaves the
// showlist parameter empty. Inserted values are escaped, so "a&b=c" arrives as a%26b%3Dc and
// cannot add a parameter of its own.
TEST_F(RequestBaseTest, ServiceUrlsFillPlaceholdersAndEscapeWhatTheyInsert) {
  EXPECT_EQ(manager_->getGameServiceURLForShow("", "s1"), "http://h/g?brand=004&device=003_2&game=-1&show=s1");
  EXPECT_EQ(manager_->getGameServiceURLForShow("a&b=c", std::nullopt),
            "http://h/g?brand=004&device=003_2&game=a%26b%3Dc&show=-1");
  // The videos template has no placeholder for the type but a fixed type=-1, which an absent type
  // turns into an empty value. Show, season and the absent limit still come out as -1, so the two
  // cases must not be mixed up when the template is filled.
  EXPECT_EQ(manager_->getVideoServiceURLWithTypeWithStartWithLimit("v/1", std::nullopt, "0", std::nullopt),
            "http://h/v?type=&show=-1&season=-1&video=v%2F1&start=0&limit=-1");
  EXPECT_EQ(manager_->getShowlistURL(std::nullopt), "http://h/s?show=");
  EXPECT_EQ(manager_->getChannelServiceURL(), "http://h/c?a=-1&b=004");
  EXPECT_EQ(manager_->getModuleFromProfileListWithStartWithSize("http://p?s=%START%&n=%SIZE%", 0, 20), "http://p?s=0&n=20");
  EXPECT_EQ(manager_->getDistributorURL(), std::nullopt) << "a service missing from the configuration";
  EXPECT_EQ(manager_->getModuleForIdURL("a b"), baseUrl() + "/module/a%20b");
}

TEST_F(RequestBaseTest, ModuleQueriesPutSizeBeforeStartAndTheTokenOnlyWhereGiven) {
  recorder_->layoutType = "grid";
  // A size of 0 means that no size is asked for: neither size nor start may appear in the query,
  // rather than size=0.
  model_->getModuleDataForIdSize("featured-new", 0);
  ASSERT_TRUE(waitForCallbacks(1));
  ASSERT_EQ(recorder_->replies.size(), 1u);
  auto& first = lastRequest();
  EXPECT_EQ(first.path, "/module/featured-new");
  EXPECT_EQ(first.query.count("size"), 0u);
  EXPECT_EQ(first.query.count("start"), 0u);
  EXPECT_EQ(first.query.find("layouttype")->second, "grid");
  EXPECT_EQ(first.query.find("authlevel")->second, "0");
  EXPECT_EQ(first.headers.at("appversion"), "1.0.0");

  model_->getModuleDataForIdStartSizeRequestIdAuthorizationHeaderRequestProfileList(
      "featured-new", 12, 6, RequestId::kNextPage, "JWT abc", std::nullopt);
  ASSERT_TRUE(waitForCallbacks(2));
  ASSERT_EQ(recorder_->replies.size(), 2u);
  EXPECT_EQ(recorder_->replies.back().first, RequestId::kNextPage);
  // Looking parameters up by key says nothing about their order, so the order is checked on the
  // text of the answered URL. Start 12 and size 6 must give size=6 before start=12.
  EXPECT_NE(recorder_->urls.back().find("&authlevel=0&size=6&start=12&layouttype=grid"), std::string::npos)
      << recorder_->urls.back();
  EXPECT_EQ(lastRequest().headers.at("Authorization"), "JWT abc");

  // The header given for one request does not stay for later requests of the same model: the token goes
  // only where it is given.
  model_->getModuleDataForId("featured-shows");
  ASSERT_TRUE(waitForCallbacks(3));
  EXPECT_EQ(lastRequest().headers.count("Authorization"), 0u);
  // A second model with the same recorder: its answer is the fourth of the test, hence the wait
  // for 4 below.
  auto other = std::make_shared<BaseDataModel>();
  other->setDelegate(recorder_);
  other->getModuleDataForId("featured-shows");
  ASSERT_TRUE(waitForCallbacks(4));
  EXPECT_EQ(lastRequest().headers.count("Authorization"), 0u) << "sessions are not shared between models";
}

// Runs each request variant through the same checks, one table row at a time. A row names the call
// and what the back end must have received, and a null pointer in it means that the parameter or
// header must be absent, not empty.
TEST_F(RequestBaseTest, ModuleRequestVariantsSendTheAuthorizationOnlyWhenGiven) {
  using Call = std::function<void(BaseDataModel&)>;
  struct Case {
    const char* name;
    Call call;
    ServiceRequestId id;
    const char* size;   // nullptr: no size parameter
    const char* start;  // nullptr: no start parameter
    const char* authorization;  // nullptr: no header
  };
  const std::string m = "featured-new";
  // The rows with "none" pass an absent token and must look like the variants without one. The
  // last row pages from start 0, which leaves start out of the query although the request still
  // carries the next-page id.
  const Case cases[] = {
      {"id", [&](BaseDataModel& b) { b.getModuleDataForId(m); }, RequestId::kModule, nullptr, nullptr, nullptr},
      {"id+auth", [&](BaseDataModel& b) { b.getModuleDataForIdAuthorizationHeader(m, "JWT a"); }, RequestId::kModule,
       nullptr, nullptr, "JWT a"},
      {"id+auth none", [&](BaseDataModel& b) { b.getModuleDataForIdAuthorizationHeader(m, std::nullopt); },
       RequestId::kModule, nullptr, nullptr, nullptr},
      {"size", [&](BaseDataModel& b) { b.getModuleDataForIdSize(m, 4); }, RequestId::kModule, "4", nullptr, nullptr},
      {"size+auth", [&](BaseDataModel& b) { b.getModuleDataForIdSizeAuthorizationHeader(m, 4, "JWT b"); },
       RequestId::kModule, "4", nullptr, "JWT b"},
      {"size+auth none", [&](BaseDataModel& b) { b.getModuleDataForIdSizeAuthorizationHeader(m, 4, std::nullopt); },
       RequestId::kModule, "4", nullptr, nullptr},
      {"page", [&](BaseDataModel& b) { b.getNextTileGroupPageForModuleIdStartSize(m, 4, 2); }, RequestId::kNextPage,
       "2", "4", nullptr},
      {"page+auth",
       [&](BaseDataModel& b) { b.getNextTileGroupPageForModuleIdStartSizeAuthorizationHeader(m, 4, 2, "JWT c"); },
       RequestId::kNextPage, "2", "4", "JWT c"},
      {"page+auth start 0",
       [&](BaseDataModel& b) { b.getNextTileGroupPageForModuleIdStartSizeAuthorizationHeader(m, 0, 2, "JWT d"); },
       RequestId::kNextPage, "2", nullptr, "JWT d"},
  };
  // The recorder is shared by all rows, so the expected number of answers grows by one with each
  // row instead of starting again.
  size_t answered = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model each time: a header given once stays on the model's session.
    auto model = std::make_shared<BaseDataModel>();
    model->setDelegate(recorder_);
    c.call(*model);
    ASSERT_TRUE(waitForCallbacks(++answered));
    ASSERT_EQ(recorder_->replies.size(), answered);
    EXPECT_EQ(recorder_->replies.back().first, c.id);
    const auto& r = lastRequest();
    EXPECT_EQ(r.path, "/module/featured-new");
    EXPECT_EQ(r.headers.at("Accept"), "application/json");
    // Returns nothing for a parameter that was not sent, which keeps "absent" apart from "sent
    // with an empty value" in the comparisons below.
    auto param = [&](const char* key) -> std::optional<std::string> {
      auto it = r.query.find(key);
      return it == r.query.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(param("size"), c.size ? std::optional<std::string>(c.size) : std::nullopt);
    EXPECT_EQ(param("start"), c.start ? std::optional<std::string>(c.start) : std::nullopt);
    EXPECT_EQ(param("brand"), "004");
    // Falls back to an empty text when the header is missing, so the row fails with a readable
    // mismatch instead of an exception from at().
    if (c.authorization) EXPECT_EQ(r.headers.count("Authorization") ? r.headers.at("Authorization") : "", c.authorization);
    else EXPECT_EQ(r.headers.count("Authorization"), 0u);
  }
}

// Gets a token first, then asks for a module through a profile link. The link replaces the
// module's own address: the request goes to /profile/history, and "continue-watching" is only seen
// again as the id in the reply.
TEST_F(RequestBaseTest, ProfileListRequestFillsTheLinkTemplateAndSendsTheToken) {
  // A token of this back end, asked the way the profile model asks for one.
  auto tokenModel = std::make_shared<BaseDataModel>();
  tokenModel->setDelegate(recorder_);
  tokenModel->getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      baseUrl() + "/token?brand=004&device=003_2&kvun=viewer-7", RequestId::kAnonymousToken, 1, Value::object(),
      nullptr);
  ASSERT_TRUE(waitForCallbacks(1));
  ASSERT_EQ(recorder_->replies.size(), 1u);
  std::string jwt = platform::stringOr(recorder_->replies[0].second, "jwt");
  // Without this stop an empty token would go out as a bare "JWT " and the later checks would fail
  // for a reason that is hard to trace.
  ASSERT_FALSE(jwt.empty());

  recorder_->layoutType = "featured";
  // The call gives a size but no start, so %SIZE% becomes 10 and %START% becomes 0. Here the 0 is
  // written out, unlike in the ordinary module query, which drops it.
  model_->getModuleDataForIdSizeAuthorizationHeaderLinkProfileList(
      "continue-watching", 10, "JWT " + jwt, baseUrl() + "/profile/history?start=%START%&size=%SIZE%");
  ASSERT_TRUE(waitForCallbacks(2));
  ASSERT_EQ(recorder_->replies.size(), 2u) << (recorder_->failures.empty() ? "" : std::to_string(recorder_->failures[0].second.code));
  EXPECT_EQ(recorder_->replies[1].first, RequestId::kModule);
  EXPECT_EQ(platform::stringOr(recorder_->replies[1].second, "id"), "continue-watching");
  const auto& r = lastRequest();
  EXPECT_EQ(r.path, "/profile/history");
  EXPECT_EQ(r.query.find("start")->second, "0");
  EXPECT_EQ(r.query.find("size")->second, "10");
  // The layout type is still added to the filled link, after the query the link already has.
  EXPECT_EQ(r.query.find("layouttype")->second, "featured");
  EXPECT_EQ(r.query.count("brand"), 0u) << "the template is used as it is, without the base query";
  EXPECT_EQ(r.headers.at("Authorization"), "JWT " + jwt);
}

// Start 0 counts as no start, but the answer must still come back under the next-page id so that
// the receiver treats it as a page.
TEST_F(RequestBaseTest, NextPageWithoutAStartSendsTheSizeOnly) {
  model_->getNextTileGroupPageForModuleIdStartSize("featured-new", 0, 6);
  ASSERT_TRUE(waitForCallbacks(1));
  ASSERT_EQ(recorder_->replies.size(), 1u);
  EXPECT_EQ(recorder_->replies[0].first, RequestId::kNextPage);
  EXPECT_EQ(lastRequest().query.find("size")->second, "6");
  EXPECT_EQ(lastRequest().query.count("start"), 0u);
}

TEST_F(RequestBaseTest, EmptyGetReplyAndUnsupportedRequestTypeFailThroughTheFailurePath) {
  // The back end now answers /module with nothing. For a GET this has to reach the delegate as a
  // failure with code 404, under the id of the request, not as a reply with a null value.
  services().setFault("/module", {backend::Fault::Empty});
  model_->getModuleDataForId("featured-new");
  ASSERT_TRUE(waitForCallbacks(1));
  ASSERT_EQ(recorder_->failures.size(), 1u);
  EXPECT_EQ(recorder_->failures[0].second.domain, "servicecallmanager");
  EXPECT_EQ(recorder_->failures[0].second.code, 404);
  EXPECT_EQ(recorder_->failures[0].first, RequestId::kModule);

  // Taken before the call, so that an unchanged count afterwards proves the request never left.
  // The unsupported type 2 is still answered through the delegate, with the caller's own id 77.
  size_t before = services().requests().size();
  model_->getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(baseUrl() + "/debug/echo", 77, 2,
                                                                            Value::object(), nullptr);
  ASSERT_TRUE(waitForCallbacks(2));
  EXPECT_EQ(recorder_->failures[1].first, 77u);
  EXPECT_EQ(recorder_->failures[1].second.code, BaseDataModel::kUnsupportedRequestType);
  EXPECT_EQ(services().requests().size(), before) << "nothing is sent";
}

TEST_F(RequestBaseTest, NetworkCode008AlwaysAsksForTheSignedInLevel) {
  EXPECT_NE(model_->generateQueryParameters().find("authlevel=0"), std::string::npos);
  // Codes such as the network code stay in the registry once read, so it is emptied before the new
  // model is made for the other brand. The new model has no token and yet asks for authlevel=1,
  // where the fixture's brand gave 0.
  platform::Singletons::resetForTesting();
  platform::Bundle::setMainBrand("zsp");
  auto m = std::make_shared<BaseDataModel>();
  EXPECT_EQ(m->generateQueryParameters(), "?brand=008&device=003_2&authlevel=1");
}

// Filtering does two things: it returns the matching modules and leaves the layout's type on the
// model, where layouttype() reads it. Two of the three modules here are menus.
TEST_F(RequestBaseTest, FilteredModulesRecordTheLayoutType) {
  Value layout = Value::parse(
      R"({"type":"12","title":"Home","modules":[{"type":"menu","id":"a"},{"type":"tilegroup","id":"b"},{"type":"menu","id":"c"}]})");
  EXPECT_EQ(model_->filteredModulesFromPresentationForType(layout, "menu").size(), 2u);
  EXPECT_TRUE(model_->filteredModulesFromPresentationForType(layout, "none").empty());
  EXPECT_EQ(model_->layouttype(), "12");

  // A null predicate filters nothing, so the whole list comes back in its order.
  EXPECT_EQ(model_->filteredModulesFromPresentationForPredicate(layout, nullptr), layout["modules"]);
  auto notMenus = model_->filteredModulesFromPresentationForPredicate(
      layout, [](const Value& m) { return platform::stringOr(m, "type") != "menu"; });
  ASSERT_EQ(notMenus.size(), 1u);
  EXPECT_EQ(notMenus[0]["id"], "b");
  // An object in place of the module list counts as no modules, yet the type "live" must still
  // replace the "12" recorded before.
  Value other = Value::parse(R"({"type":"live","modules":{"not":"a list"}})");
  EXPECT_TRUE(model_->filteredModulesFromPresentationForPredicate(other, nullptr).empty());
  EXPECT_EQ(model_->layouttype(), "live");

  EXPECT_EQ(layout_service::getAllModules(layout), layout["modules"]);
  EXPECT_EQ(layout_service::title(layout), "Home");
  EXPECT_TRUE(layout_service::getAllModules(Value::parse("[]")).is_null());
  EXPECT_TRUE(layout_service::title(other).is_null());
}

}  // namespace
