#include "cast/progress/ChromecastVideoAdController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

std::shared_ptr<ChromecastVideoAdController> ChromecastVideoAdController::initWithPlaymanifestData(const platform::Value& pm) {
  auto c = std::make_shared<ChromecastVideoAdController>();
  c->adGroupList_ = loadAdGroupListWithData(pm);
  return c;
}

std::optional<std::vector<std::shared_ptr<PlaymanifestAdGroupModel>>> ChromecastVideoAdController::loadAdGroupListWithData(
    const platform::Value& pm) {
  const platform::Value* adlist = pm.is_object() ? platform::find(pm, "adlist") : nullptr;
  if (!adlist || !adlist->is_object()) return std::nullopt;
  std::vector<std::shared_ptr<PlaymanifestAdGroupModel>> groups;
  auto keep = [&](const platform::Value& b) {
    if (!b.is_object()) return;
    auto* start = platform::find(b, "start");
    // A break whose start is missing, not a number or negative lies outside the stream.
    const bool numeric = start && (start->is_number() || (start->is_string() && !start->get<std::string>().empty() &&
                                                          std::isdigit(static_cast<unsigned char>(start->get<std::string>()[0]))));
    if (!numeric || playmanifestNumber(start) < 0) return;
    groups.push_back(PlaymanifestAdGroupModel::adGroupFromData(b));
  };
  if (auto* breaks = platform::find(*adlist, "adbreak")) {
    if (breaks->is_array())
      for (auto& b : *breaks) keep(b);
    else if (breaks->is_object())
      keep(*breaks);
  }
  return groups;
}

long ChromecastVideoAdController::totalAdsFromAdGroup(const PlaymanifestAdGroupModel& g) const {
  return std::count_if(g.adsList.begin(), g.adsList.end(), [](const auto& a) { return a->adType == 1; });
}

long ChromecastVideoAdController::remainingAdsFromAdGroupAtPosition(const PlaymanifestAdGroupModel& g, double t) const {
  const long over = std::count_if(g.adsList.begin(), g.adsList.end(), [&](const auto& a) { return a->adType == 1 && a->endTime < t; });
  return totalAdsFromAdGroup(g) - over;
}

void ChromecastVideoAdController::monitoringAdPlaybackAtTime(double t) {
  bool inAd = false;
  long remaining = 0, total = 0;
  if (adGroupList_) {
    for (auto& g : *adGroupList_) {
      if (g->startTime < t && t < g->endTime) {
        total = totalAdsFromAdGroup(*g);
        remaining = remainingAdsFromAdGroupAtPosition(*g, t);
        if (!g->isWatched) {
          g->isStarted = true;
          inAd = true;
        }
      }
      if (g->isStarted && !g->isWatched && !inAd) g->isWatched = true;
    }
  }
  if (!adGroupList_ || adGroupList_->empty()) return;
  auto d = delegate_.lock();
  if (inAd) {
    adPlaying_ = true;
    if (d) d->chromecastVideoAdControllerDidStartAdAtTime(*this, std::trunc(t));
    if (d) d->chromecastVideoAdControllerDidUpdateRemainingAdsFromTotalOf(*this, remaining, total);
  } else {
    adPlaying_ = false;
    if (d) d->chromecastVideoAdControllerDidFinishPlayAd(*this);
  }
}

double ChromecastVideoAdController::adjustedVideoPosition(double t) const {
  if (t == 0 || !adGroupList_) return t;
  // Only the part of a break that lies before T is ad time: inside a break the content position stays at the
  // break's start instead of running backwards.
  double ads = 0;
  for (auto& g : *adGroupList_)
    if (g->startTime <= t) ads += std::clamp(t - g->startTime, 0.0, std::max(0.0, g->totalDuration));
  return t - ads;
}

double ChromecastVideoAdController::timePassedWithAdsAtTime(float c) const {
  if (!adGroupList_) return c;
  // Break starts are stream times: each is compared with the content time moved past the breaks before it,
  // so that stream time is compared with stream time. Breaks are in stream order.
  std::vector<std::shared_ptr<PlaymanifestAdGroupModel>> groups = *adGroupList_;
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a->startTime < b->startTime; });
  double stream = c;
  for (auto& g : groups)
    if (g->startTime < stream) stream += std::max(0.0, g->totalDuration);
  return stream;
}
