// The feedback ticket: the template filled in the service's order with the viewer's entries escaped, and
// the post to the ticket service (kept there, logged without its text; never sent in the clear).

#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/clients/RMQConfiguration.h"
#include "settings/FeedbackTicketModel.h"
#include "testing/BackendFixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using platform::Value;

// Runs a table of templates, each with its own change to a common set of entries, and then reads
// one filled template back as JSON.
TEST(TicketTemplateTest, PlaceholdersAreFilledInOrderWithTheViewersEntriesEscaped) {
  // The kinds are mixed on purpose: the zip code is a number and "allowed" a boolean, which are
  // expected as "12345" and "1".
  const Value geo = {{"user",
                      {{"ip", "10.0.0.1"}, {"xff", {{"ip", "10.0.0.2"}}}, {"proxy", "none"}, {"country", "US"},
                       {"city", "Springfield"}, {"zipcode", 12345}, {"state", "OR"}, {"allowed", true}, {"id", "u-7"}}}};
  // The tablet flag keeps its default of false, so a case that does not change it gets the phone's
  // device type.
  TicketEntries base;
  base.comment = "Hello";
  base.email = "a@b.example";
  base.issueId = "playback";
  base.operatingSystem = "10.3";
  base.appVersion = "2.4";
  base.geolocation = geo;
  base.currentDistributor = {{"@id", "Cable1"}};
  // One row of the table: the change is applied to a fresh copy of the base entries before the
  // template is filled.
  struct Case {
    const char* name;
    std::string tmpl;
    std::function<void(TicketEntries&)> change;
    std::string expected;
  } cases[] = {
      {"every kind of value", "%ISSUE_ID%|%TV_PROVIDER%|%USER_IP%|%USER_XFF%|%PROXY_TYPE%|%USER_COUNTRY%|%USER_CITY%|"
                              "%USER_ZIP%|%USER_STATE%|%USER_ALLOWED%|%OPERATING_SYSTEM%|%DEVICE_TYPE%|%APP_VERSION%|"
                              "%DEVICE_ID%|%SHOW%%KVUN%%CLEINT_HEADERS%%ACCEPT_ENCODING%",
       [](TicketEntries&) {},
       "playback|Cable1|10.0.0.1|10.0.0.2|none|US|Springfield|12345|OR|1|10.3|device:iphone_ipod_touch|2.4|u-7|"},
      {"no provider, no geolocation, a tablet", "%TV_PROVIDER%|%USER_IP%|%USER_ALLOWED%|%DEVICE_ID%|%DEVICE_TYPE%",
       [](TicketEntries& e) {
         // Without a provider the fixed text appears. The address, the permission and the id turn
         // empty, which leaves four bars in a row before the device type.
         e.currentDistributor = Value();
         e.geolocation = Value();
         e.tablet = true;
       },
       "no_tv_provider||||device:ipad"},
      {"a provider without an id; allowed false", "%TV_PROVIDER%|%USER_ALLOWED%",
       [&](TicketEntries& e) {
         // The provider is present but lacks "@id", which has to give the same text as no provider
         // at all.
         e.currentDistributor = {{"name", "Cable"}};
         // A false is a known answer and becomes "0", whereas a missing value gives the empty
         // text.
         e.geolocation["user"]["allowed"] = false;
       },
       "no_tv_provider|0"},
      {"a placeholder twice; text around kept", "a %EMAIL% b %EMAIL%", [](TicketEntries&) {},
       "a a@b.example b a@b.example"},
      {"no placeholders", "plain text, 100% as is", [](TicketEntries&) {}, "plain text, 100% as is"},
      {"entries that look like placeholders or JSON stay text", "\"%COMMENT%\",\"%EMAIL%\"",
       [](TicketEntries& e) {
         e.comment = "%EMAIL% \"x\":1\n\\";
         // Tests the same for the next pair: the provider step comes after the e-mail step and
         // must not find its placeholder in the address.
         e.email = "%TV_PROVIDER%";
       },
       "\"\\u0025EMAIL\\u0025 \\\"x\\\":1\\n\\\\\",\"\\u0025TV_PROVIDER\\u0025\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy for each case keeps one case's change, such as the removed provider, out of the next.
    TicketEntries e = base;
    c.change(e);
    EXPECT_EQ(fillTicketTemplate(c.tmpl, e), c.expected);
  }

  // In a JSON template the viewer's words come back exactly as typed, and add no field.
  TicketEntries e = base;
  // Quotes that were not escaped would end the comment's string early and let the rest be read as
  // a second "email" field.
  e.comment = "I said \"hi\", \"email\":\"evil\" and 50% off %EMAIL%";
  auto filled = platform::parseJson(fillTicketTemplate(R"({"comment":"%COMMENT%","email":"%EMAIL%"})", e));
  ASSERT_TRUE(filled.has_value());
  EXPECT_EQ(*filled, (Value{{"comment", e.comment}, {"email", "a@b.example"}}));
}

// Keeps the request id of each reply, and the id with the error code of each failure, in the order
// they arrive.
struct TicketRecorder : BaseDataModelDelegate {
  void onDataReadyResponseRequestId(const net::ResponseObject&, const std::optional<platform::HttpUrlResponse>&,
                                    ServiceRequestId requestId) override {
    replies.push_back(requestId);
  }
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override {
    failures.emplace_back(requestId, error.code);
  }
  std::vector<ServiceRequestId> replies;
  std::vector<std::pair<ServiceRequestId, long>> failures;
};

// Gives each test a fresh model and recorder, with the configuration that the test backend serves,
// so tickets go to that backend.
class FeedbackTicketModelTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
    recorder_ = std::make_shared<TicketRecorder>();
    model_ = FeedbackTicketModel::init();
    model_->setDelegate(recorder_);
  }
  std::shared_ptr<TicketRecorder> recorder_;
  std::shared_ptr<FeedbackTicketModel> model_;
};

TEST_F(FeedbackTicketModelTest, ATicketIsPostedKeptAndLoggedWithoutItsText) {
  const std::string log = dataDir() + "/requests.jsonl";
  services().setLogFile(log);
  services().setTicketFolder(dataDir() + "/tickets");
  model_->submitTicket(R"({"comment":"It froze","email":"viewer@home.example"})");
  // Waits for either outcome, so a failed post ends the wait at once and shows in the next check.
  ASSERT_TRUE(runUntil([&] { return !recorder_->replies.empty() || !recorder_->failures.empty(); }));
  EXPECT_EQ(recorder_->replies, (std::vector<ServiceRequestId>{RequestId::kCreateTicket}));

  auto tickets = services().tickets();
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0]["brand"], "004");
  // The service hands the ticket back as an object, so this also shows that the posted text
  // arrived as readable JSON.
  EXPECT_EQ(tickets[0]["ticket"]["email"], "viewer@home.example");
  const std::string file = dataDir() + "/tickets/ticket-" + tickets[0]["id"].get<std::string>() + ".json";
  std::ifstream kept(file);
  EXPECT_TRUE(kept.good()) << file;

  services().setLogFile("");
  std::stringstream logged;
  logged << std::ifstream(log).rdbuf();
  // Finding the service's path proves that the request was logged at all. Without it, the two
  // checks for absent text would pass on an empty log.
  EXPECT_NE(logged.str().find("/support/ticket"), std::string::npos);
  EXPECT_EQ(logged.str().find("viewer@home.example"), std::string::npos) << logged.str();
  EXPECT_EQ(logged.str().find("It froze"), std::string::npos);
}

TEST_F(FeedbackTicketModelTest, FailuresReachTheDelegateAndNothingGoesOutInTheClear) {
  // The service answers with status 500, which must reach the delegate as a failure and not as a
  // reply.
  services().setFault("/support/ticket", {backend::Fault::Status, 500});
  model_->submitTicket("{}");
  ASSERT_TRUE(runUntil([&] { return !recorder_->failures.empty(); }));
  EXPECT_EQ(recorder_->failures[0].first, RequestId::kCreateTicket);
  EXPECT_TRUE(recorder_->replies.empty());

  // A ticket service on another machine over plain HTTP is never sent to.
  Value doc = servedConfiguration();
  // Replaces the ticket address alone and leaves the rest of the served configuration as it was.
  doc["webServices"]["utils-support-ticket"]["url"] = "http://tickets.example/support/ticket";
  ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
  // Forgets the post from the first half, so that the empty list expected below speaks for the
  // second ticket alone.
  services().clearRequests();
  // Without this the old failure would satisfy the wait below at once, before the new one had
  // come.
  recorder_->failures.clear();
  model_->submitTicket("{}");
  ASSERT_TRUE(runUntil([&] { return !recorder_->failures.empty(); }));
  // The code tells the model's own refusal from a network error, such as a host that cannot be
  // found.
  EXPECT_EQ(recorder_->failures[0], (std::pair<ServiceRequestId, long>{RequestId::kCreateTicket,
                                                                       platform::kUrlErrorSecureConnectionFailed}));
  EXPECT_TRUE(services().requests().empty());

  for (const char* url : {"https://tickets.example/t", "http://127.0.0.1:9/t", "http://localhost/t", "http://[::1]:8/t"})
    EXPECT_TRUE(FeedbackTicketModel::isSafeTicketAddress(url)) << url;
  for (const char* url : {"http://tickets.example/t", "ftp://127.0.0.1/t", "not a url", "file:///tmp/t"})
    EXPECT_FALSE(FeedbackTicketModel::isSafeTicketAddress(url)) << url;
}

TEST_F(FeedbackTicketModelTest, AReplyThatCannotBeHandedOnIsTheFormsFailureNotTheApplicationsParseError) {
  // Throws on the reply but inherits the recording of failures, so the failure that follows is
  // still caught here.
  struct Throwing : TicketRecorder {
    void onDataReadyResponseRequestId(const net::ResponseObject&, const std::optional<platform::HttpUrlResponse>&,
                                      ServiceRequestId) override {
      throw std::runtime_error("unreadable");
    }
  };
  auto throwing = std::make_shared<Throwing>();
  // Takes the place of the recorder from SetUp, which hears nothing in this test.
  model_->setDelegate(throwing);
  int parseErrors = 0;
  auto center = platform::NotificationCenter::defaultCenter();
  auto token = center->addObserverForName(kServiceParsingError, nullptr,
                                          [&](const platform::Notification&) { ++parseErrors; });
  model_->submitTicket("{}");
  ASSERT_TRUE(runUntil([&] { return !throwing->failures.empty(); }));
  // Gives a late parse notice another second to arrive before the count is judged.
  advance(1);
  // The observer refers to a local counter, so it has to be removed before the test returns.
  center->removeObserver(token);
  EXPECT_EQ(throwing->failures[0].first, RequestId::kCreateTicket);
  EXPECT_EQ(parseErrors, 0);
}

}  // namespace
