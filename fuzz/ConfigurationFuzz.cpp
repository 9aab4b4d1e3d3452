// Feeds arbitrary bytes to the configuration reader and every typed reader and URL builder over it.

#include "config/RMQConfigurationValues.h"
#include "platform/clients/RMQConfiguration.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Parses the input as JSON, builds a configuration from it, then calls the typed readers and the
// URL builder on that one object. Input that fails either of the first two steps ends the run
// early with 0. Results are only summed, never checked, so a fault shows as a crash or a sanitizer
// report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto doc = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  auto config = clients::RMQConfiguration::fromDocument(*doc);
  if (!config) return 0;
  using V = RMQConfigurationValues;
  const auto* c = config.get();
  size_t total = 0;
  // The list is built first, so all fifteen readers run before any size is added; an absent string
  // counts as 0.
  for (const auto& t : {V::analyticsAccount(c), V::analyticsSuiteID(c), V::analyticsServer(c), V::adobePassAuthURL(c),
                        V::introVideoPath(c), V::requestorId(c), V::learnMoreURL(c), V::privacyPolicyURL(c),
                        V::termsURL(c), V::coreSpotlightSubscriptionInfo(c), V::forcedUpdateURL(c),
                        V::optionalUpdateURL(c), V::maintenanceMSG(c), V::radioURL(c), V::radioMetaURL(c)}) {
    total += t ? t->size() : 0;
  }
  total += V::isEnabledTrackerWithName(c, "kochava") + V::isOmnitureSSLEnabled(c) +
           V::isCoreSpotlightSubscriptionEnabled(c) + V::isMaintenanceState(c) + V::prerollOnResume(c);
  total += static_cast<size_t>(V::authScreenTTLDays(c) + V::featuredPageTileRequestBatchSize(c) +
                               V::daysForNewVideo(c) + V::videoProgressUpdateInterval(c));
  // Only whether each value is positive enters the sum, so neither value is itself converted to
  // size_t.
  total += static_cast<size_t>(V::adPauseMaxDuration(c) > 0) + static_cast<size_t>(V::minDurationBetweenAds(c) > 0);
  // Signed, so that the range can start at -1: 18 calls, up to and including 16.
  for (long type = -1; type <= 16; ++type) {
    auto url = V::urlStringForServiceWithType(c, type);
    total += url ? url->size() : 0;
  }
  // Uses the sum, so the reads are not idle; a total of 0, say, gives false, hence 0, libFuzzer's
  // normal result.
  return total == static_cast<size_t>(-1);
}
