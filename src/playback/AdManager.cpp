/*
 * Keeps the ad breaks of one reply and answers lookups by walking them in order. The breaks are
 * shared, so a mark set here shows to every holder, and a removed break lives on while someone
 * holds it.
 */
#include "playback/AdManager.h"

void AdManager::setAllAds(const platform::Value& adBreaks) {
  AdGroups list;
  if (adBreaks.is_array()) {
    for (const auto& element : adBreaks) {
      auto group = AdGroupModel::initWithDictionary(element);
      // A break at -0.5 stays, one at -1 does not.
      if (group->timePosition() > -1.0) list.push_back(std::move(group));
    }
  }
  adsList_ = std::move(list);
}

std::shared_ptr<AdGroupModel> AdManager::adGroupOfType(AdGroupType type) const {
  if (!adsList_) return nullptr;
  for (const auto& group : *adsList_) {
    if (group->adGroupType() == type) return group;
  }
  return nullptr;
}

AdManager::AdGroups AdManager::adGroupArrayWithType(AdGroupType type) const {
  AdGroups out;
  if (!adsList_) return out;
  for (const auto& group : *adsList_) {
    if (group->adGroupType() == type) out.push_back(group);
  }
  return out;
}

std::shared_ptr<AdGroupModel> AdManager::adGroupForAdCue(const std::shared_ptr<AdCueModel>& cue) const {
  if (!cue) return nullptr;
  for (const auto& group : adGroupArrayWithType(cue->type())) {
    // The match is exact: a cue of 90500 ms becomes 90 and finds a break at 90.0, not one at 90.5.
    if (group->timePosition() == static_cast<double>(cue->timestamp())) return group;
  }
  return nullptr;
}

std::shared_ptr<AdGroupModel> AdManager::getAdGroupsForIndex(unsigned long index) const {
  if (!adsList_ || adsList_->empty()) return nullptr;
  // The empty check above keeps size() - 1 from wrapping; with three breaks, index 7 gives the one
  // at 2.
  return (*adsList_)[std::min<unsigned long>(index, adsList_->size() - 1)];
}

void AdManager::markAdHasStarted(unsigned long n) {
  if (!adsList_) return;
  for (const auto& group : *adsList_) {
    if (group->num() == n) {
      group->setIsStarted(true);
      return;
    }
  }
}

void AdManager::markAdHasCompleted(const std::shared_ptr<AdGroupModel>& group) {
  if (group) group->setIsWatched(true);
}

// Searches the caller's array, not adsList_, so it can also find breaks already removed from the
// list.
bool AdManager::hasPlayedInArray(unsigned long n, const AdGroups& array) const {
  for (const auto& group : array) {
    if (group && group->num() == n && group->isWatched()) return true;
  }
  return false;
}

void AdManager::removedPlayedAdGroup(const std::shared_ptr<AdGroupModel>& group) {
  if (!adsList_ || !group) return;
  // Compares pointers, so another break with the same number stays.
  std::erase(*adsList_, group);
}
