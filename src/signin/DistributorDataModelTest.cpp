/*
 * Checks how a provider entry is read: one full entry whose list of logos holds a repeated type, a
 * null address and an unknown type, then a table of malformed entries. The malformed ones must
 * still give a model, with the fields in question unset.
 */
#include "signin/DistributorDataModel.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

TEST(DistributorDataModel, FieldsAndLogosFromTheListOfThumbnails) {
  Value entry{{"@id", "NorthCable"},
              {"@tier", "0"},
              {"name", "North Cable"},
              {"link", {{"$", "https://north.example"}}},
              {"thumbnails",
               {{"thumbnail", Value::array({{{"@type", "selector"}, {"$", "s1"}},
                                            {{"@type", "main"}, {"$", nullptr}},
                                            {{"@type", "other"}, {"$", "o"}},
                                            {{"@type", "selector"}, {"$", "s2"}}})}}}};
  // Of the four thumbnails, "s1" is overwritten by "s2", the null "main" is skipped and "other"
  // matches neither type.
  auto d = DistributorDataModel::initWithDictionary(entry);
  EXPECT_EQ(d->idName, std::optional<std::string>("NorthCable"));
  EXPECT_EQ(d->tier, std::optional<std::string>("0"));
  EXPECT_EQ(d->link, std::optional<std::string>("https://north.example"));
  EXPECT_EQ(d->selectorThumbURL, std::optional<std::string>("s2")) << "a later logo of a kind replaces an earlier one";
  EXPECT_FALSE(d->mainThumbURL) << "a null address stays absent";
  EXPECT_EQ(d->rawData, entry);

  struct Case {
    Value entry;
  } lone[] = {
      {Value{{"thumbnails", {{"thumbnail", {{"@type", "main"}, {"$", "m"}}}}}}},  // one object, not a list
      {Value{{"thumbnails", "m"}}},
      {Value{{"link", "https://north.example"}}},  // a link that is not a dictionary
      {Value::array()},
  };
  // No entry here has a readable logo, link or tier, so the same four checks fit every row.
  for (const auto& c : lone) {
    auto m = DistributorDataModel::initWithDictionary(c.entry);
    EXPECT_FALSE(m->mainThumbURL);
    EXPECT_FALSE(m->selectorThumbURL);
    EXPECT_FALSE(m->link);
    EXPECT_FALSE(m->tier) << "an absent tier is not \"0\"";
  }
}

}  // namespace
