#include "config/PageLayoutModel.h"

#include "config/ValueReading.h"

platform::Value PageLayoutModel::filteredModulesFromPresentationForTypes(const platform::Value& layout,
                                                                        std::initializer_list<const char*> types) {
  platform::Value out = platform::Value::array();
  for (const auto& module : modulesFromPresentation(layout)) {
    if (!module.is_object()) continue;
    std::string type = platform::stringOr(module, "type");
    for (const char* kept : types) {
      if (type == kept) {
        out.push_back(module);
        break;
      }
    }
  }
  return out;
}

bool PageLayoutModel::placeModuleReply(const platform::Value& reply) {
  const platform::Value* id = ValueReading::present(reply, "id");
  if (!id) return false;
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
  static const platform::Value kNull;
  const platform::Value* json = data.json();
  return json ? *json : kNull;
}
