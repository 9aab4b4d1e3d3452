/*
 * Builds a menu item from its title and raw dictionary, reading the type before the dictionary is
 * moved into the item; without a "link" object the type stays unset.
 */
#include "config/MenuModel.h"

#include "config/ValueReading.h"

std::shared_ptr<MenuModel> MenuModel::initWithTitleWithMetaData(std::optional<std::string> title,
                                                                platform::Value metaData) {
  auto m = std::make_shared<MenuModel>();
  m->title = std::move(title);
  if (metaData.is_object()) {
    const platform::Value* link = platform::find(metaData, "link");
    if (link && link->is_object()) m->type = ValueReading::text(platform::find(*link, "type"));
  }
  m->metaData = std::move(metaData);
  return m;
}
