/*
 * Reads the ad breaks of a play manifest, tells a delegate whether a stream position lies in one,
 * and converts between stream and content time. Both jobs use the groups loaded at creation, but
 * monitoring tests a group's startTime and endTime, while the conversions use startTime plus
 * totalDuration. Monitoring also writes isStarted and isWatched into the groups, so its answer
 * depends on the positions it was given before.
 */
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
    // A text "-1" fails the leading-digit test above; a number -1 passes it and fails the sign
    // test here.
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
  // An ad is over only when its end lies before t: with ads from 5 to 17 and 17 to 30, position
  // 20.5 leaves 1 of 2, and exactly 17 still leaves 2.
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
      // Needs the isStarted mark of an earlier call, so a break that a seek jumps over stays
      // unwatched and can still be reported later.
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
    // Sent on each call outside a break, not just once at its end, so the delegate must detect the
    // change itself.
    if (d) d->chromecastVideoAdControllerDidFinishPlayAd(*this);
  }
}

// The receiver reports stream time; the ad groups' starts and lengths are stream seconds. Both conversions
// are the external route's too (playback/StreamTime.h), so the two never disagree on where a break lies.
std::vector<streamtime::Break> ChromecastVideoAdController::breaks() const {
  std::vector<streamtime::Break> out;
  if (adGroupList_)
    for (auto& g : *adGroupList_)
      if (g) out.push_back({g->startTime, g->startTime + std::max(0.0, g->totalDuration)});
  return streamtime::normalized(std::move(out));
}

double ChromecastVideoAdController::adjustedVideoPosition(double t) const {
  if (t == 0 || !adGroupList_) return t;
  // Inside a break the content position stays at the break's start instead of running backwards.
  return streamtime::contentTime(t, breaks());
}

double ChromecastVideoAdController::timePassedWithAdsAtTime(float c) const {
  if (!adGroupList_) return c;
  // With breaks from 0 to 30 and 600 to 660, content 590 becomes 680: adding 30 gives 620, which
  // is past 600, so 60 more are added.
  return streamtime::streamTime(c, breaks());
}
