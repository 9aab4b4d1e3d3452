// The asset-information request against the stand-in back end: the address and its scheme, the ids it
// refuses, replies and failures, and replies of an earlier asset that arrive late.
#include "config/ServiceCallManager.h"
#include "platform/clients/Monitoring.h"
#include "platform/net/UrlErrors.h"
#include "playback/UplynkMetadataModel.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

// Two different ids of the accepted form, so that a reply for one is stale while the other is
// under way.
constexpr const char* kAd = "0123456789abcdef0123456789abcdef";
constexpr const char* kShow = "fedcba9876543210fedcba9876543210";

class UplynkMetadataModelTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The extra path shows that the model keeps a path in the host setting when it builds the
    // address, and still finds the id behind it.
    configure(baseUrl() + "/uplynk");
  }
  static void configure(const std::optional<std::string>& host) {
    Value params = Value::object();
    // With nullopt the setting is absent, which is a different case from an empty text; both must
    // end in no address.
    if (host) params["assetInfoHost"] = *host;
    Value doc = {{"features", {{"videoPlayer", {{"params", params}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
  }
  // A list rather than a single slot, so that a completion called twice shows up as two entries.
  // It is shared because the completion may outlive the helper that made it.
  struct Answers {
    std::vector<std::shared_ptr<UplynkAssetInfo>> infos;
  };
  UplynkMetadataModel::Completion recordInto(std::shared_ptr<Answers> answers) {
    return [answers](std::shared_ptr<UplynkAssetInfo> info) { answers->infos.push_back(std::move(info)); };
  }
  std::shared_ptr<Answers> ask(UplynkMetadataModel& model, const std::string& id) {
    auto answers = std::make_shared<Answers>();
    model.getUplynkAssetOnComplete(id, recordInto(answers));
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. After a
    // timeout the list comes back empty, so callers check its size or use at().
    EXPECT_TRUE(runUntil([&] { return !answers->infos.empty(); }, 10)) << id;
    return answers;
  }
  // Returns all error messages recorded so far, so a test that wants only its own takes the count
  // beforehand.
  std::vector<std::string> errorMessages() const {
    std::vector<std::string> out;
    for (const auto& e : clients::Monitoring::shared()->recordedEvents())
      if (e.name == "errorEvent") out.push_back(e.attributes.value("errorMessage", ""));
    return out;
  }
};

// Follows one request from the id to the record and checks the address, method and header that the
// back end saw. The second half covers an unknown asset and then the building of addresses alone,
// which sends nothing.
TEST_F(UplynkMetadataModelTest, AnAssetIsAskedAtTheConfiguredAddress) {
  auto model = UplynkMetadataModel::init();
  auto answers = ask(*model, kShow);
  ASSERT_EQ(answers->infos.size(), 1u);
  ASSERT_NE(answers->infos[0], nullptr);
  EXPECT_EQ(answers->infos[0]->assetID(), kShow);
  EXPECT_EQ(answers->infos[0]->ratingFromInfo(), "TV-Y7-FV");
  auto log = services().requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, std::string("/uplynk/player/assetinfo/") + kShow + ".json");
  EXPECT_EQ(log[0].headers["Accept"], "Application/json");

  // An asset the service does not know: a record with its error set.
  answers = ask(*model, "00000000000000000000000000000000");
  // An error reply is still an answer: the completion gets a record with the error set, not none.
  ASSERT_NE(answers->infos.at(0), nullptr);
  EXPECT_TRUE(answers->infos[0]->hasError());

  // The scheme is the configured one; a host without one is asked over https.
  struct Case {
    std::optional<std::string> host;
    std::optional<std::string> url;
  } cases[] = {{"https://content.example/", std::string("https://content.example/player/assetinfo/") + kAd + ".json"},
               {"content.example", std::string("https://content.example/player/assetinfo/") + kAd + ".json"},
               {"http://127.0.0.1:9", std::string("http://127.0.0.1:9/player/assetinfo/") + kAd + ".json"},
               {std::nullopt, std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) {
    configure(c.host);
    EXPECT_EQ(UplynkMetadataModel::assetInfoURL(kAd), c.url) << c.host.value_or("(none)");
  }
}

// Refused ids and a missing host take the same way out: an answer of none on a later turn, and no
// request.
TEST_F(UplynkMetadataModelTest, IdsNotOfTheServicesFormAreNeverSent) {
  auto model = UplynkMetadataModel::init();
  // The first three ids fail by length, with 0, 4 and 33 characters. The other three have exactly
  // 32, so only the character test can refuse them: for dots and slashes, for a "g" and for a
  // space.
  for (const std::string& id : {std::string(""), std::string("0123"), std::string(kAd) + "0", std::string("../../../etc/passwd/0123456789ab"),
                               std::string("0123456789abcdef0123456789abcdeg"), std::string("0123456789abcdef 123456789abcdef")}) {
    auto answers = std::make_shared<Answers>();
    model->getUplynkAssetOnComplete(id, recordInto(answers));
    EXPECT_TRUE(answers->infos.empty()) << "answered on the next turn, not inside the call";
    // Lets the posted task run; until then the completion is still waiting.
    advance(0);
    ASSERT_EQ(answers->infos.size(), 1u) << id;
    EXPECT_EQ(answers->infos[0], nullptr) << id;
  }
  // The id used here is a valid one, so the missing host is the only reason left for the refusal.
  configure(std::nullopt);
  auto answers = std::make_shared<Answers>();
  model->getUplynkAssetOnComplete(kAd, recordInto(answers));
  advance(0);
  ASSERT_EQ(answers->infos.size(), 1u) << "no configured address: none";
  EXPECT_EQ(answers->infos[0], nullptr);
  // Read once at the end, so it covers the six refused ids as well as the missing host.
  EXPECT_TRUE(services().requests().empty());
}

TEST_F(UplynkMetadataModelTest, FailuresAndUnreadableRepliesAnswerNone) {
  // The last body is valid JSON but a list. That is no request failure, so it ends in the model's
  // own shape check and no error event is expected; the other four must be reported as errors.
  struct Case {
    backend::Fault fault;
    bool errorEvent;
  } cases[] = {{backend::Fault{backend::Fault::Status, 500}, true},
               {backend::Fault{backend::Fault::Drop}, true},
               {backend::Fault{backend::Fault::Malformed}, true},
               {backend::Fault{backend::Fault::Empty}, true},
               {backend::Fault{backend::Fault::Body, 0, 0, "[1, 2]"}, false}};
  auto model = UplynkMetadataModel::init();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault.kind);
    services().setFault("/uplynk/player/assetinfo", c.fault);
    // The events pile up over the rounds, so only messages from this index on belong to the
    // current fault.
    size_t before = errorMessages().size();
    auto answers = ask(*model, kAd);
    ASSERT_EQ(answers->infos.size(), 1u);
    EXPECT_EQ(answers->infos[0], nullptr);
    auto errors = errorMessages();
    if (c.errorEvent) {
      ASSERT_GT(errors.size(), before);
      bool named = false;
      // One new message that names the asset is enough; the same fault may record others.
      for (size_t i = before; i < errors.size(); ++i) named |= errors[i].find(std::string("assetId=") + kAd) != std::string::npos;
      EXPECT_TRUE(named);
    } else {
      EXPECT_EQ(errors.size(), before);
    }
    advance(1);
  }
}

// Starts two requests in a row, then hands the model late answers of the first by direct calls,
// which fixes their order without relying on the back end's timing.
TEST_F(UplynkMetadataModelTest, AnEarlierAssetsLateAnswerIsDropped) {
  auto model = UplynkMetadataModel::init();
  auto first = std::make_shared<Answers>();
  model->getUplynkAssetOnComplete(kAd, recordInto(first));
  auto second = std::make_shared<Answers>();
  model->getUplynkAssetOnComplete(kShow, recordInto(second));
  ASSERT_EQ(first->infos.size(), 1u) << "a superseded request is answered at once";
  EXPECT_EQ(first->infos[0], nullptr);

  // The first asset's reply and a failure of it, arriving while the second is under way, are dropped.
  std::string firstUrl = *UplynkMetadataModel::assetInfoURL(kAd);
  // Address and body both name the first asset here, so either check alone would drop the reply.
  model->parseDataResponseRequestId(net::ResponseObject::json(Value{{"asset", kAd}, {"is_ad", 1}}),
                                    platform::HttpUrlResponse{200, firstUrl, {}}, UplynkMetadataModel::kRequestId);
  platform::Error lost = platform::Error::make(platform::kUrlErrorDomain, platform::kUrlErrorTimedOut);
  // The error carries no response, so the asset can be told only from this failing address.
  lost.userInfo[net::kErrorFailingUrlStringKey] = firstUrl;
  model->onRequestFailWithRequestId(lost, UplynkMetadataModel::kRequestId);
  EXPECT_TRUE(second->infos.empty());
  // A reply that names another asset than the one asked for is dropped too.
  model->parseDataResponseRequestId(net::ResponseObject::json(Value{{"asset", kAd}}), std::nullopt,
                                    UplynkMetadataModel::kRequestId);
  EXPECT_TRUE(second->infos.empty());

  // The dropped answers must have left the second completion in place, so the real reply can still
  // reach it.
  ASSERT_TRUE(runUntil([&] { return !second->infos.empty(); }, 10));
  ASSERT_NE(second->infos[0], nullptr);
  EXPECT_EQ(second->infos[0]->assetID(), kShow);
  EXPECT_FALSE(model->hasPendingCompletion());
  // Counted again after the last reply, to show that neither completion was called a second time.
  EXPECT_EQ(first->infos.size(), 1u);
  EXPECT_EQ(second->infos.size(), 1u);
}

}  // namespace
