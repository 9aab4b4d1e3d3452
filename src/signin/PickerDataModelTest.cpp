// The picker artwork: its request names the content with encoded values, its reply is parsed into the
// header's fields, and a request that gets no answer, or whose reply cannot be read, is reported as a failure
// of the request.
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/UrlErrors.h"
#include "shell/UniversalAlert.h"
#include "signin/PickerDataModel.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

class Recorder : public PickerDataModelDelegate {
 public:
  // Reads the reply as the picker's header does before keeping it.
  void setPickerDataModelWithData(const Value& data) override {
    // The parsed model is dropped; the call is made for its exception, which skips the push below,
    // so replies holds only what could be read.
    PickerDataModel::initWithDictionary(data);
    replies.push_back(data);
  }
  void pickerDataModelRequestFailed(const platform::Error& error) override { failures.push_back(error.code); }
  std::vector<Value> replies;
  std::vector<long> failures;
};

class PickerDataModelTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The configuration names just the picker service, pointed at the test backend under the
    // "/picker" path that the faults below are set on.
    Value doc{{"webServices", {{"mvpdpicker", {{"url", baseUrl() + "/picker"}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
    // The block captures this, so TearDown has to remove the observer before the fixture is
    // destroyed.
    token_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kServiceParsingError, nullptr, [this](const platform::Notification&) { ++parsingErrors_; });
    // The model keeps only a weak reference; recorder_ is a member so that it outlives the
    // request.
    model_->setPickerDataModelDelegate(recorder_);
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(token_);
    // An alert left on screen by a failed request is dismissed through its first action, so that
    // it does not stay up for the next test.
    if (auto alert = UniversalAlert::visibleAlert()) alert->tapAction(alert->actions()[0]);
    BackendTest::TearDown();
  }
  std::shared_ptr<PickerDataModel> model_ = std::make_shared<PickerDataModel>();
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  platform::ObserverToken token_ = 0;
  int parsingErrors_ = 0;
};

TEST_F(PickerDataModelTest, RequestCarriesTheContentValuesEncodedAndHandsTheReplyOver) {
  services().setFault("/picker", backend::Fault{backend::Fault::Body, 0, 0, R"({"type":"marketing","image":{"value":"u"}})"});
  // Both values hold characters that would change the address if sent raw: "&type=game" would add
  // a second type parameter, and "#x" would begin a fragment and be lost from the query.
  model_->makeRequestForWithLinkType("sh 1&type=game", "show#x");
  ASSERT_TRUE(runUntil([&] { return !recorder_->replies.empty(); }));
  EXPECT_EQ(recorder_->replies[0].value("type", ""), "marketing");
  auto requests = services().requests();
  ASSERT_EQ(requests.size(), 1u);
  // The values stay values: one id and one type, as given.
  EXPECT_EQ(requests[0].query.count("id"), 1u);
  EXPECT_EQ(requests[0].query.find("id")->second, "sh 1&type=game");
  EXPECT_EQ(requests[0].query.count("type"), 1u);
  EXPECT_EQ(requests[0].query.find("type")->second, "show#x");
  // The test passes no brand: it comes from the base query, so finding it shows that id and type
  // were added to that query and did not replace it.
  EXPECT_EQ(requests[0].query.find("brand") != requests[0].query.end(), true);
}

TEST_F(PickerDataModelTest, AnUnansweredRequestIsARequestFailureNotAParsingError) {
  services().setFault("/picker", backend::Fault{backend::Fault::Drop});
  model_->makeRequestForWithLinkType("sh1", "show");
  ASSERT_TRUE(runUntil([&] { return !recorder_->failures.empty(); }, 10));
  EXPECT_TRUE(recorder_->replies.empty());
  // The counter rises only on kServiceParsingError, which parseDataResponseRequestId posts from
  // its catch block; a dropped connection has no reply to parse.
  EXPECT_EQ(parsingErrors_, 0);
}

TEST_F(PickerDataModelTest, AReplyThatCannotBeReadIsAParsingErrorAndAFailureOfTheRequest) {
  // An image entry that is no dictionary cannot be read.
  services().setFault("/picker", backend::Fault{backend::Fault::Body, 0, 0, R"({"type":"marketing","images":{"image":[5]}})"});
  model_->makeRequestForWithLinkType("sh1", "show");
  // Waiting on the notification is enough for the failure check too, because the same catch block
  // posts it and then calls the delegate.
  ASSERT_TRUE(runUntil([&] { return parsingErrors_ > 0; }, 10));
  EXPECT_EQ(parsingErrors_, 1);
  EXPECT_TRUE(recorder_->replies.empty());
  // Comparing the whole list also checks that the failure was reported once, with the parse code
  // and not a network one.
  EXPECT_EQ(recorder_->failures, std::vector<long>{net::kUrlErrorCannotParseResponse});
}

TEST(PickerArtwork, ParsedFields) {
  // The second image has no width and still counts, so an entry may leave that key out.
  auto full = PickerDataModel::initWithDictionary(
      Value{{"type", "dynamic"},
            {"image", {{"value", "https://a/x.png"}}},
            {"images", {{"image", Value::array({{{"value", "https://a/1.png"}, {"width", 10}},
                                                {{"value", "https://a/2.png"}}})}}}});
  EXPECT_EQ(full->type, std::optional<std::string>("dynamic"));
  EXPECT_EQ(full->imageUrl, "https://a/x.png");
  EXPECT_EQ(full->images.size(), 2u);
  // Here "images"."image" is a single object instead of a list, and both "type" and the top-level
  // "image" are missing; none of this throws.
  auto bare = PickerDataModel::initWithDictionary(Value{{"images", {{"image", {{"value", "single"}}}}}});
  EXPECT_EQ(bare->imageUrl, "") << "no image: the empty string";
  EXPECT_TRUE(bare->images.empty()) << "images are read only from a list";
  EXPECT_FALSE(bare->type);
}

}  // namespace
