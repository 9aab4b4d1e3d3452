#pragma once
// Links into the application and the searchable activities that carry them.
//
// The manager keeps one pending link (the text after a URL's scheme, or the "deeplink" value of a continued
// user activity), reads it with DeepLinkParser into one of the notifications of DeepLinkNotifications.h and
// its user info, and posts it when told to handle the link. A link that launched the application (cold
// boot) waits until the first screen has loaded; until it is handled the application delegate refuses
// further links. It also publishes searchable user activities for the live channel, shows and games through
// the search index (ui::SearchIndex), and registers the search subscription of a signed-in viewer.
//
// Everything runs on the main thread, the activities too: only a thumbnail is fetched off it, and the
// activity becomes current when its thumbnail has arrived (or failed). Activities become current in the
// order they were saved: one whose thumbnail comes after a later activity became current is indexed but
// does not become current.

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"
#include "shell/DeepLinkParser.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
struct UserActivity;
}
class TileDataModel;
class GameDataModel;

class DeepLinkManager : public std::enable_shared_from_this<DeepLinkManager> {
 public:
  static std::shared_ptr<DeepLinkManager> sharedManager();

  // Stores the link and the cold-boot flag, reads the link into the pending notification, and handles it
  // when asked. A missing link leaves nothing pending.
  void setDeepLinkColdBootHandleIt(const std::optional<std::string>& link, bool coldBoot, bool handleIt);
  // The same with the activity's "deeplink" user-info value (a text) as the link.
  void setDeepLinkFromUserActivityColdBootHandleIt(const std::shared_ptr<ui::UserActivity>& activity, bool coldBoot,
                                                   bool handleIt);
  // Posts the pending notification (first clearing the screen, unless on a cold boot), ends the cold boot
  // (for a video link the show page ends it once the video is resolved, or failed) and forgets the link.
  void handleDeepLink();
  // Closes what covers the tab bar's screens so that the linked screen shows.
  void dismissModalViewControllerIfNeeded();

  // Searchable activities.
  void saveLiveActivity();
  void saveShowActivityWithTileDataModel(const std::shared_ptr<TileDataModel>& tile);
  void saveGameActivityWithGameDataModel(const std::shared_ptr<GameDataModel>& game);
  void saveUserActivityWithTitleContentDescriptionKeywordsThumbnailURLExpirationDateDeeplink(
      const std::string& title, const std::string& contentDescription, const std::vector<std::string>& keywords,
      const std::optional<std::string>& thumbnailURL, const std::optional<platform::Date>& expirationDate,
      const std::string& deeplink);
  // The address of the tile's first "low" quality image, else of its first image.
  static std::optional<std::string> userActivityThumbnailURL(const std::shared_ptr<TileDataModel>& tile);
  // The brand name's words followed by the text's words (split at single spaces, duplicates kept).
  static std::vector<std::string> userActivityKeywordsForText(const std::string& text);
  // "//" + the components joined by "/" + "?bappid=iossearch".
  static std::string deepLinkStringWithComponents(const std::vector<std::string>& components);

  // Registers (signed in) or removes (signed out) the search subscription for six months.
  void handleSubscriptionRegistrationWithInfoShouldRegister(const std::string& info, bool shouldRegister);

  // How many links have been posted so far. The last link wins: work a link started that ends later (a page
  // request, a video to resolve, a step put on the run loop) takes effect only while this count is the one it
  // began with; once another link has been posted it does nothing.
  std::uint64_t postedLinkCount() const { return postedLinks_; }
  bool isLatestLink(std::uint64_t count) const { return postedLinks_ == count; }

  bool isColdBoot() const { return coldBoot_; }
  void setColdBoot(bool v) { coldBoot_ = v; }
  const std::optional<std::string>& deepLink() const { return deepLink_; }
  const std::optional<std::string>& deepLinkBannerAppId() const { return deepLinkBannerAppId_; }
  const std::optional<std::string>& deeplinkNotificationName() const { return deeplinkNotificationName_; }
  const platform::Value& deeplinkNotificationUserInfo() const { return deeplinkNotificationUserInfo_; }
  std::shared_ptr<ui::UserActivity> currentUserActivity() const { return currentUserActivity_; }
  // While a link waits to be handled the start does not offer the sign-in flow by itself.
  bool shouldIgnoreInitialAuthenticationFlow() const { return deeplinkNotificationName_.has_value(); }

 private:
  void makeCurrent(const std::shared_ptr<ui::UserActivity>& activity, std::uint64_t sequence);

  bool coldBoot_ = false;
  std::optional<std::string> deepLink_;
  std::optional<std::string> deepLinkBannerAppId_;
  DeepLinkParser parser_;
  std::optional<std::string> deeplinkNotificationName_;
  platform::Value deeplinkNotificationUserInfo_;
  std::shared_ptr<ui::UserActivity> currentUserActivity_;
  std::uint64_t postedLinks_ = 0;
  std::uint64_t activitiesSaved_ = 0;
  std::uint64_t currentSequence_ = 0;
};
