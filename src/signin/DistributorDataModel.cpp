/*
 * Builds a provider model from one entry of the distributors reply; fields the entry lacks stay
 * unset, so callers can tell an absent value from an empty one.
 */
#include "signin/DistributorDataModel.h"

#include "config/ValueReading.h"

std::shared_ptr<DistributorDataModel> DistributorDataModel::initWithDictionary(const platform::Value& d) {
  auto m = std::make_shared<DistributorDataModel>();
  m->rawData = d;
  m->dictionary = d;
  // A value that is no object still yields a model, holding just the two raw copies.
  if (!d.is_object()) return m;
  m->name = ValueReading::text(platform::find(d, "name"));
  m->idName = ValueReading::text(platform::find(d, "@id"));
  m->distributorId = m->idName;
  m->tier = ValueReading::text(platform::find(d, "@tier"));
  if (const platform::Value* link = platform::find(d, "link"); link && link->is_object())
    m->link = ValueReading::text(platform::find(*link, "$"));
  // Only the list form is read: a single thumbnail object is not a list of one here.
  const platform::Value* thumbs = ValueReading::path(d, "thumbnails.thumbnail");
  if (!thumbs || !thumbs->is_array()) return m;
  for (const auto& t : *thumbs) {
    if (!t.is_object()) continue;
    auto type = ValueReading::text(platform::find(t, "@type"));
    const platform::Value* url = platform::find(t, "$");
    // Skipped before the assignments, so a null address cannot wipe a logo of the same type read
    // earlier.
    if (!url || url->is_null()) continue;
    if (type == "main") m->mainThumbURL = ValueReading::text(url);
    if (type == "selector") m->selectorThumbURL = ValueReading::text(url);
  }
  return m;
}
