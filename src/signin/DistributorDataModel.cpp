#include "signin/DistributorDataModel.h"

#include "config/ValueReading.h"

std::shared_ptr<DistributorDataModel> DistributorDataModel::initWithDictionary(const platform::Value& d) {
  auto m = std::make_shared<DistributorDataModel>();
  m->dictionary = d;
  if (!d.is_object()) return m;
  m->name = ValueReading::text(platform::find(d, "name"));
  m->distributorId = ValueReading::text(platform::find(d, "@id"));
  m->tier = ValueReading::text(platform::find(d, "@tier"));
  m->link = ValueReading::text(ValueReading::path(d, "link.$"));
  const platform::Value* thumbs = ValueReading::path(d, "thumbnails.thumbnail");
  if (thumbs && thumbs->is_object()) {
    platform::Value one = platform::Value::array();
    one.push_back(*thumbs);
    thumbs = nullptr;
    for (const auto& t : one) {
      auto type = ValueReading::text(platform::find(t, "@type"));
      if (type == "main") m->mainThumbURL = ValueReading::text(platform::find(t, "$"));
      if (type == "selector") m->selectorThumbURL = ValueReading::text(platform::find(t, "$"));
    }
  } else if (thumbs && thumbs->is_array()) {
    for (const auto& t : *thumbs) {
      if (!t.is_object()) continue;
      auto type = ValueReading::text(platform::find(t, "@type"));
      if (type == "main") m->mainThumbURL = ValueReading::text(platform::find(t, "$"));
      if (type == "selector") m->selectorThumbURL = ValueReading::text(platform::find(t, "$"));
    }
  }
  return m;
}
