#pragma once
// The client-side ad breaks of one playback, in reply order, and the players' questions about them: the
// break of a cue, the first break of a kind, the break at an index, and which breaks have started or been
// watched through.

#include "platform/foundation/Value.h"
#include "playback/AdCueModel.h"
#include "playback/AdGroupModel.h"

#include <memory>
#include <optional>
#include <vector>

class AdManager {
 public:
  using AdGroups = std::vector<std::shared_ptr<AdGroupModel>>;

  static std::shared_ptr<AdManager> init() { return std::make_shared<AdManager>(); }

  // Builds the list from the reply's "adbreak" elements, in order; breaks at a time position of -1 or
  // below are left out. A value that is not a list gives an empty list.
  void setAllAds(const platform::Value& adBreaks);

  // The first break of that kind in list order, or null.
  std::shared_ptr<AdGroupModel> adGroupOfType(AdGroupType type) const;
  // All breaks of that kind in list order; empty without a list.
  AdGroups adGroupArrayWithType(AdGroupType type) const;
  // The first break of the cue's kind whose time position is exactly the cue's time, or null.
  std::shared_ptr<AdGroupModel> adGroupForAdCue(const std::shared_ptr<AdCueModel>& cue) const;
  // The break at the index; an index past the end gives the last break; null without breaks.
  std::shared_ptr<AdGroupModel> getAdGroupsForIndex(unsigned long index) const;
  // Marks the first break numbered n as started.
  void markAdHasStarted(unsigned long n);
  // Marks a break as watched through; the ad player calls it when the break ends, so that hasPlayedInArray
  // knows it.
  void markAdHasCompleted(const std::shared_ptr<AdGroupModel>& group);
  // Whether the array holds a break numbered n that has been watched through.
  bool hasPlayedInArray(unsigned long n, const AdGroups& array) const;
  // Takes the break out of the list (the ad player does so when it starts it: a break plays once).
  void removedPlayedAdGroup(const std::shared_ptr<AdGroupModel>& group);

  // Null until setAllAds.
  const std::optional<AdGroups>& adsList() const { return adsList_; }
  void setAdsList(std::optional<AdGroups> list) { adsList_ = std::move(list); }

 private:
  std::optional<AdGroups> adsList_;
};
