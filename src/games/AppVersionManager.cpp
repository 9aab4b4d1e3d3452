/*
 * Gates the start of a game on the record's update flag and leads the viewer to the store page
 * through the application delegate. The check either calls the continue block or raises an alert
 * whose answer arrives later in a block. Choosing the update goes on from there through
 * openAppStorePage to openParentExitScreen, which reads the link from the bundle.
 */
#include "games/AppVersionManager.h"

#include "games/GameDataModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/Url.h"
#include "shell/AppDelegate.h"
#include "shell/UniversalAlert.h"

std::shared_ptr<AppVersionManager> AppVersionManager::sharedManager() { return platform::Singletons::get<AppVersionManager>(); }

void AppVersionManager::checkAppVersionForGameContinueFlowBlockBeforeUpdateBlock(const std::shared_ptr<GameDataModel>& game,
                                                                                std::function<void()> continueFlow,
                                                                                std::function<void()> beforeUpdate) {
  if (!game || !game->updateRequired()) {
    if (continueFlow) continueFlow();
    return;
  }
  std::string message =
      platform::Bundle::mainBundle()->localizedStringForKeyValueTable("MINIMUM_APP_VERSION", "", "LocalizableErrors");
  auto alert = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      std::string("Required app version Error"), message, std::string("Update Later"), std::nullopt, {"Update Now"},
      [beforeUpdate](long index) {
        if (beforeUpdate) beforeUpdate();
        // Index 0 is the cancel button, "Update Later"; "Update Now" is the other one.
        if (index != 0) AppVersionManager::sharedManager()->openAppStorePage();
      });
  if (!alert) {
    platform::Log::line("AppVersionManager: the update alert cannot show over another alert; the game does not start");
    if (beforeUpdate) beforeUpdate();
  }
}

std::optional<std::string> AppVersionManager::appStoreURL() const {
  auto link = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("ItunesStoreLink");
  // A link that is absent, not a string or not parseable as a URL gives nullopt.
  if (!link.is_string() || !platform::Url::fromString(link.get<std::string>())) return std::nullopt;
  return link.get<std::string>();
}

void AppVersionManager::openAppStorePage() { openParentExitScreen(); }

void AppVersionManager::openParentExitScreen() {
  auto app = AppDelegate::shared();
  if (!app) return;
  // Called even when appStoreURL() gives nullopt, which is passed on as it is.
  app->openParentExitWithURL(appStoreURL());
}
