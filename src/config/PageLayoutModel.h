#pragma once
// What the page models of layout-driven screens share: the layout's modules that the page can show,
// each module reply put in the place of its module in layout order, and the count of modules that have
// answered. A page model is its own request delegate.

#include "config/BaseDataModel.h"
#include "platform/foundation/Value.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

// Module types of layouts.
namespace ModuleType {
inline constexpr const char* kSlideshow = "slideshow";
inline constexpr const char* kTilegroup = "tilegroup";
inline constexpr const char* kFavoriteFeature = "favoritefeature";
inline constexpr const char* kSchedule = "schedule";
inline constexpr const char* kProfileList = "profilelist";
}  // namespace ModuleType

class PageLayoutModel : public BaseDataModel, public BaseDataModelDelegate {
 public:
  const platform::Value& filteredModules() const { return filteredModules_; }
  unsigned long componentCount() const { return componentCount_; }

 protected:
  // The layout's module entries of the given types, in layout order; records the layout's type.
  platform::Value filteredModulesFromPresentationForTypes(const platform::Value& layout,
                                                          std::initializer_list<const char*> types);
  // A layout reply starts a new round: the layout's modules of the given types are kept, and answers counted
  // for a previous layout cannot complete the new round early.
  void startRoundWithLayout(const platform::Value& layout, std::initializer_list<const char*> types);
  // The page background of a layout reply, "style"."background", when present and not empty; else null.
  static const platform::Value* styleBackground(const platform::Value& layout);
  // Puts a module reply in the place of the first kept module with its id and counts it. False when the
  // reply names no kept module (or, with skipEmptyId, has no id at all).
  bool placeModuleReply(const platform::Value& reply);
  bool roundIsComplete() const { return componentCount_ == filteredModules_.size(); }
  // The JSON of a reply, or null.
  static const platform::Value& jsonOf(const net::ResponseObject& data);
  // Every page model is its own delegate; the request base holds it weakly, so this makes no cycle.
  template <typename T>
  static std::shared_ptr<T> makeSelfDelegated() {
    auto model = std::make_shared<T>();
    model->setDelegate(model);
    return model;
  }
  // "&layouttype=<type>" once a layout reply named one, else empty.
  std::string layoutTypeQuery() const { return layouttype().empty() ? std::string() : "&layouttype=" + layouttype(); }

  platform::Value filteredModules_ = platform::Value::array();
  unsigned long componentCount_ = 0;
};
