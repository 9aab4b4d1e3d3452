#pragma once
// One item of the navigation menu: its title, its kind ("link"."type": "featured", "allshows", "games",
// "en_espanol", "favorites", "live", "settings", "radio"; "more" is set by the tab bar) and the whole item
// dictionary of the menu module.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class MenuModel {
 public:
  // metaData may be null (the tab bar's own "more" item, whose type it sets afterwards).
  static std::shared_ptr<MenuModel> initWithTitleWithMetaData(std::optional<std::string> title,
                                                              platform::Value metaData);

  std::optional<std::string> title;
  std::optional<std::string> type;
  platform::Value metaData;
};
