/*
 * Runs stitched ad breaks as a small state machine fed by position ticks. Setup pairs each cue
 * with a break, and from then on adCues_ and adList_ are matched by index. With no break running,
 * a tick may start a locked break or ask to skip a played one; with one running, it updates the
 * counter, restarts the break or completes it. The manager moves no player itself: it asks its
 * delegate to seek and judges the result by the next position. Completion clears the lock on both
 * the break and its cue.
 */
#include "playback/AirplayAdManager.h"

#include "config/ServiceCallManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <cmath>
#include <cstdio>

namespace {
double adClockNow() { return platform::RunLoop::main().now(); }
}  // namespace

std::shared_ptr<AirplayAdManager> AirplayAdManager::initWithAdListAdCues(
    const std::vector<std::shared_ptr<AirplayAdBreakModel>>& adList,
    const std::vector<std::shared_ptr<AdCueModel>>& adCues) {
  auto m = std::make_shared<AirplayAdManager>();
  m->manifest_ = adList;
  std::vector<streamtime::Break> breaks;
  for (const auto& b : adList)
    if (b) breaks.push_back({b->start(), b->end()});
  // Must be set before the loop below, whose time conversion reads breaks_: content time 600 after
  // a 30 s pre-roll becomes stream time 630.
  m->breaks_ = streamtime::normalized(std::move(breaks));
  m->adCues_ = adCues;
  for (const auto& cue : adCues) {
    // The cue's content time, as a stream time, compared with the breaks' stream times.
    double at = cue ? m->streamTimeForContentTime(double(cue->timestamp())) : -1;
    auto found = cue ? adForPositionOnAdList(at, m->manifest_) : nullptr;
    if (!found) {
      found = AirplayAdBreakModel::initWithDictionary(platform::Value::object());
      found->setSkip(true);
      found->setLock(true);
    }
    // Only breaks matched by a cue get in here; the others still count in the time conversion but
    // are not started by ticks.
    m->adList_.push_back(found);
  }
  return m;
}

long AirplayAdManager::adOffsetWithPosition(long position) const {
  return long(std::trunc(streamtime::adTimeBefore(double(position), breaks_)));
}

// Returns the first match in list order, passing over skipped breaks and breaks without groups.
std::shared_ptr<AirplayAdBreakModel> AirplayAdManager::adForPositionOnAdList(
    double position, const std::vector<std::shared_ptr<AirplayAdBreakModel>>& list) {
  if (!std::isfinite(position)) return nullptr;
  double w = std::trunc(position);
  for (const auto& b : list) {
    if (!b || b->skip() || b->adGroupList().empty()) continue;
    // Both sides are cut to whole seconds: for 630 to 690, positions 629 and 690.9 match while 628
    // and 691 do not.
    if (std::trunc(b->start() - 1) <= w && w <= std::trunc(b->end())) return b;
  }
  return nullptr;
}

std::shared_ptr<AirplayAdBreakModel> AirplayAdManager::adForPosition(double position) const {
  return adForPositionOnAdList(position, adList_);
}

long AirplayAdManager::prerollStartTime() const {
  return adList_.empty() ? 0 : long(std::trunc(adList_.front()->start()));
}

// True once less than 3 s of the break's duration remain on the clock since its last start: a 60 s
// break passes after 58 s, not after 40 s.
bool AirplayAdManager::currentTimeHasUpdatedProperly() const {
  return currentAd_ && currentAd_->duration() - (adClockNow() - adStartTime_) < 3;
}

double AirplayAdManager::positionPastPlayedBreak(double stream) const {
  // The end is exclusive here, unlike in adForPosition: with a played break from 0 to 30, position
  // 10 gives 30 and 30 stays 30.
  for (const auto& b : adList_)
    if (b && !b->skip() && !b->isLocked() && b->start() <= stream && stream < b->end()) return b->end();
  return stream;
}

std::shared_ptr<AirplayAdBreakModel> AirplayAdManager::airPlayAdBreakModelForAdCue(
    const std::shared_ptr<AdCueModel>& cue) const {
  for (size_t i = 0; i < adCues_.size() && i < adList_.size(); ++i)
    if (adCues_[i] == cue) return adList_[i];
  return nullptr;
}

// Clears the cue's lock, which marks it as played; it stops at the first entry that holds this
// break.
void AirplayAdManager::lockAdCueModelForAdBreak(const std::shared_ptr<AirplayAdBreakModel>& adBreak) {
  for (size_t i = 0; i < adList_.size() && i < adCues_.size(); ++i) {
    if (adList_[i] != adBreak) continue;
    if (adCues_[i]) adCues_[i]->setLocked(false);
    return;
  }
}

void AirplayAdManager::unlockAdsBeforeResumePosition() {
  for (size_t i = 0; i < adList_.size() && i < adCues_.size(); ++i)
    if (adCues_[i] && !adCues_[i]->isLocked()) adList_[i]->setLock(false);
}

void AirplayAdManager::playAdCueModel(const std::shared_ptr<AdCueModel>& cue) {
  playAdBreak(airPlayAdBreakModelForAdCue(cue));
}

void AirplayAdManager::playAd() {
  // Starts at most one break per call. If the first locked entry is a skip break, it is only
  // marked as played and nothing starts.
  for (const auto& b : adList_)
    if (b->isLocked()) return playAdBreak(b);
}

void AirplayAdManager::playAdBreak(const std::shared_ptr<AirplayAdBreakModel>& adBreak) {
  if (!adBreak) return;
  if (adBreak->skip()) {
    adBreak->setLock(false);
    lockAdCueModelForAdBreak(adBreak);
    return;
  }
  startAdBreak(adBreak);
}

void AirplayAdManager::startAdBreak(const std::shared_ptr<AirplayAdBreakModel>& adBreak) {
  // A start held back changes no state, so the break stays locked and a later tick can try again.
  // With a one-minute minimum, it is held 31 s after the last completion and starts after 61 s.
  if (adCompletionTime_ && adClockNow() - *adCompletionTime_ <= ServiceCallManager::instance()->minDurationBetweenAds())
    return;
  adPlaying_ = true;
  currentAd_ = adBreak;
  adStartTime_ = adClockNow();
  // The player goes to the break's start + 1: the next tick measures its jumps from there, not from where the
  // last break left off (which would restart this one at once).
  adMonitoringTime_ = std::trunc(adBreak->start()) + 1;
  // Keeps the manager alive through the callback, in case the delegate lets go of its last
  // reference.
  auto self = shared_from_this();
  if (auto d = delegate_.lock()) d->airplayAdManagerDidStartAdAtTime(*this, long(std::trunc(adBreak->start())) + 1);
}

void AirplayAdManager::monitoringAdPlaybackWithPosition(double position) {
  if (!adPlaying_ || !currentAd_) return displayAdIfNeededWithPosition(position);
  if (position >= currentAd_->end()) return monitoringAdCompletionWithPosition(position);
  // After a tick at 612, position 620 is beyond 615 and restarts the break. For a start at 600,
  // 597 still counts as inside and 596 restarts it.
  if (position > adMonitoringTime_ + 3 || position < currentAd_->start() - 3) startAdBreak(currentAd_);
  else displayAdWithPosition(position);
  adMonitoringTime_ = position;
}

void AirplayAdManager::displayAdIfNeededWithPosition(double position) {
  auto b = adForPosition(position);
  if (!b) return;
  if (b->isLocked()) return startAdBreak(b);
  if (waitingToSeekToEndOfAdBreak_) return;
  // Set before the delegate is called, so ticks that arrive before the seek lands do not ask
  // again.
  waitingToSeekToEndOfAdBreak_ = true;
  auto self = shared_from_this();
  // The end second itself still matches the break, so the target is one later: an end of 30 gives
  // 31.
  if (auto d = delegate_.lock()) d->airplayAdManagerDidSkipAdAtTime(*this, long(std::trunc(b->end())) + 1);
  std::weak_ptr<AirplayAdManager> weak = self;
  platform::RunLoop::main().postDelayed(1.0, [weak] {
    if (auto m = weak.lock()) m->waitingToSeekToEndOfAdBreak_ = false;
  });
}

void AirplayAdManager::monitoringAdCompletionWithPosition(double position) {
  // The position alone does not complete a break, since a seek can reach the end early. Too little
  // time played means a restart past the end, and just a counter update exactly at it.
  if (currentTimeHasUpdatedProperly()) {
    platform::Log::linef("Time: %f | %f, AD FINISHED PLAYING.", position, currentAd_->end());
    adCompletionTime_ = adClockNow();
    // Holds the break while currentAd_ is cleared; the state is settled before the delegate hears
    // of the finish.
    auto finished = currentAd_;
    lockAdCueModelForAdBreak(finished);
    finished->setLock(false);
    currentAd_.reset();
    adPlaying_ = false;
    auto self = shared_from_this();
    if (auto d = delegate_.lock()) d->airplayAdManagerDidFinishPlayAd(*this);
  } else if (position > currentAd_->end()) {
    startAdBreak(currentAd_);
  } else {
    displayAdWithPosition(position);
  }
}

void AirplayAdManager::displayAdWithPosition(double position) {
  const auto& groups = currentAd_->adGroupList();
  long total = long(groups.size());
  // Counted afresh each tick, so a seek back corrects it. With creatives ending at 610, 625 and
  // 640, position 630 leaves 1 of 3; a group without a creative stays among the remaining.
  adsPlayed_ = 0;
  for (const auto& g : groups)
    if (g && g->creative() && g->creative()->end() <= position) ++adsPlayed_;
  auto self = shared_from_this();
  if (auto d = delegate_.lock()) d->airplayAdManagerDidUpdateRemainingAdsFromTotalOf(*this, total - adsPlayed_, total);
}
