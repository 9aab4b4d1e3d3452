/*
 * Tracks one round of module replies for a page. Starting a round keeps the layout's modules of
 * the wanted types and sets the count to zero. A reply then replaces the kept module that has its
 * id and adds one, until the count equals the number of kept modules.
 */
#include "config/PageLayoutModel.h"

#include "config/ValueReading.h"

platform::Value PageLayoutModel::filteredModulesFromPresentationForTypes(const platform::Value& layout,
                                                                        std::initializer_list<const char*> types) {
  // The captured list only points to the caller's array, so this predicate must not be kept beyond
  // the call.
  return filteredModulesFromPresentationForPredicate(layout, [types](const platform::Value& module) {
    if (!module.is_object()) return false;
    std::string type = platform::stringOr(module, "type");
    for (const char* kept : types) {
      if (type == kept) return true;
    }
    return false;
  });
}

void PageLayoutModel::startRoundWithLayout(const platform::Value& layout, std::initializer_list<const char*> types) {
  filteredModules_ = filteredModulesFromPresentationForTypes(layout, types);
  componentCount_ = 0;
}

const platform::Value* PageLayoutModel::styleBackground(const platform::Value& layout) {
  const platform::Value* style = platform::find(layout, "style");
  return style ? ValueReading::present(*style, "background") : nullptr;
}

bool PageLayoutModel::placeModuleReply(const platform::Value& reply) {
  const platform::Value* id = ValueReading::present(reply, "id");
  if (!id) return false;
  // The search stops at the first match, so of two modules with one id only the first is replaced.
  for (auto& module : filteredModules_) {
    const platform::Value* moduleId = platform::find(module, "id");
    if (moduleId && *moduleId == *id) {
      module = reply;
      ++componentCount_;
      return true;
    }
  }
  return false;
}

const platform::Value& PageLayoutModel::jsonOf(const net::ResponseObject& data) {
  // The result is a reference, so this null value has to outlive the call.
  static const platform::Value kNull;
  const platform::Value* json = data.json();
  return json ? *json : kNull;
}
