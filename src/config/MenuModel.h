#pragma once
// One item of the navigation menu: its title and the whole item dictionary of the menu module.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class MenuModel {
 public:
  static std::shared_ptr<MenuModel> initWithTitleWithMetaData(std::optional<std::string> title, platform::Value metaData) {
    auto m = std::make_shared<MenuModel>();
    m->title = std::move(title);
    m->metaData = std::move(metaData);
    return m;
  }
  std::optional<std::string> title;
  platform::Value metaData;
};
