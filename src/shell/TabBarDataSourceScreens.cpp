// The screen of each menu type, and which type a tab's screen belongs to (the tab bar's logo, settings and live
// rules ask).

#include "shell/TabBarDataSource.h"

#include "browse/AllShowsViewController.h"
#include "browse/EspanolViewController.h"
#include "browse/FeaturedViewController.h"
#include "favorites/FavoritesViewController.h"
#include "games/GamesListViewController.h"
#include "live/LiveContainerViewController.h"
#include "settings/SettingsViewController.h"

// The type picks the class, while the model's raw text is handed to the screens that take one. An
// unknown "cartoons" therefore opens a featured screen that still carries "cartoons" as its menu
// type. Each call makes a new screen, so keep the result if its state matters.
std::shared_ptr<ui::ViewController> TabBarDataSource::screenForMenuItemType(
    long type, const MenuModel& model, const std::optional<std::string>& settingsTitle) {
  std::string typeText = model.type.value_or("");
  std::string title = model.title.value_or("");
  switch (type) {
    case MenuItemTypeFeatured: {
      auto screen = FeaturedViewController::initWithMenuModelType(typeText);
      screen->setTitle(title);
      return screen;
    }
    case MenuItemTypeAllShows: {
      auto screen = AllShowsViewController::initWithMenuModelType(typeText);
      screen->setTitle(title);
      return screen;
    }
    case MenuItemTypeEnEspanol: {
      auto screen = EspanolViewController::initWithMenuModelType(typeText);
      screen->setTitle(title);
      return screen;
    }
    case MenuItemTypeLive: {
      // Unlike the other menu screens, this one is not given the type text, only the title.
      auto screen = std::make_shared<LiveContainerViewController>();
      screen->setTitle(title);
      return screen;
    }
    case MenuItemTypeGames: {
      auto screen = GamesListViewController::initWithMenuModelType(typeText);
      screen->setTitle(title);
      return screen;
    }
    case MenuItemTypeFavorites: {
      auto screen = FavoritesViewController::initWithMenuModelType(typeText);
      screen->setTitle(title);
      return screen;
    }
    case MenuItemTypeSettings: {
      auto screen = SettingsViewController::initWithNibName("SettingsViewController");
      // The model's own title is not used here: the caller supplies the header text, and an unset
      // value is passed on as it is.
      screen->setHeaderTitle(settingsTitle);
      return screen;
    }
    default:
      // The radio and more items have no screen.
      return nullptr;
  }
}

// Reverse of screenForMenuItemType, so a screen class added there needs a line here too. The first
// cast that succeeds decides the answer, even when that answer is false. A null screen fails each
// cast and gives false, and so does asking for the radio or more type, which have no screen class.
bool TabBarDataSource::isScreenOfMenuItemType(const std::shared_ptr<ui::ViewController>& screen, long type) {
  if (std::dynamic_pointer_cast<FeaturedViewController>(screen)) return type == MenuItemTypeFeatured;
  if (std::dynamic_pointer_cast<AllShowsViewController>(screen)) return type == MenuItemTypeAllShows;
  if (std::dynamic_pointer_cast<EspanolViewController>(screen)) return type == MenuItemTypeEnEspanol;
  if (std::dynamic_pointer_cast<LiveContainerViewController>(screen)) return type == MenuItemTypeLive;
  if (std::dynamic_pointer_cast<SettingsViewController>(screen)) return type == MenuItemTypeSettings;
  if (std::dynamic_pointer_cast<FavoritesViewController>(screen)) return type == MenuItemTypeFavorites;
  if (std::dynamic_pointer_cast<GamesListViewController>(screen)) return type == MenuItemTypeGames;
  return false;
}
