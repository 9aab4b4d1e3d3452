// The provider's token and resource go to the entitlement service only over HTTPS or to this machine.
#include "config/ServiceCallManager.h"
#include "config/VideoModel.h"
#include "platform/clients/RMQConfiguration.h"
#include "playback/PlaybackTest.h"
#include "playback/VideoChannelDataModel.h"
#include "playback/VideoManager.h"

namespace {

using platform::Value;

// Collects the error codes in order of arrival, so the test can wait for the first one and then
// compare it.
struct Failures : VideoChannelDataModelDelegate {
  std::vector<long> codes;
  void onRequestFailedWithRequestId(const platform::Error& e, ServiceRequestId) override { codes.push_back(e.code); }
};

// The fixture has already loaded the served configuration. This test replaces it with one whose
// entitlement service has a plain http address on another host, then sets a token and a resource
// and expects the request to fail with the secure connection error.
TEST_F(PlaybackTest, ProviderTokenIsRefusedToAPlainAddressElsewhere) {
  Value doc{{"webServices", {{"entitlement-auth", {{"url", "http://entitlement.example.com/auth"}}}}}};
  ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
  auto video = VideoManager::instance();
  video->setAdobeAuthToken("tok");
  video->setAdobeResource("res");
  auto model = VideoChannelDataModel::init();
  auto failures = std::make_shared<Failures>();
  model->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(failures));
  model->setIgnoreErrorAlert(true);

  model->makeAuthEntitlementRequestForVODIsAirplay(
      VideoOnDemandDataModel::initWithDictionary(Value{{"id", "v1"}, {"accesslevel", "1"}}), false);
  // Must be an assertion that ends the test, since the next line reads the first code.
  ASSERT_TRUE(runUntil([&] { return !failures->codes.empty(); }));
  EXPECT_EQ(failures->codes[0], platform::kUrlErrorSecureConnectionFailed);
  advance(1);
}

}  // namespace
