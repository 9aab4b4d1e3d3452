// What each brand's pages hold as the back end serves them: the brand's own shows in its all-shows grid, a show
// page under a slideshow of that show, and Spanish videos in the Spanish section only (the layout the
// application asks for when it shows Spanish), never on the English pages.

#include "backend/Services.h"
#include "platform/foundation/Value.h"
#include "testing/BackendFixture.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using platform::Value;

const char* const kBrands[] = {"004", "009", "008"};

class ShowRoutesTest : public BackendTest {
 protected:
  Value get(const std::string& pathAndQuery) {
    httplib::Client c("127.0.0.1", std::stoi(baseUrl().substr(baseUrl().rfind(':') + 1)));
    auto r = c.Get(pathAndQuery);
    EXPECT_TRUE(r && r->status == 200) << pathAndQuery;
    if (!r || r->status != 200) return Value();
    return platform::parseJson(r->body).value_or(Value());
  }
  Value module(const std::string& network, const std::string& id) {
    return get("/module/" + id + "?brand=" + network + "&device=003_2");
  }
  Value layout(const std::string& network, const std::string& query) {
    return get("/layout?brand=" + network + "&device=003_2&authlevel=0&type=" + query);
  }
  // Show id -> title of the show tiles of a tile group.
  std::map<std::string, std::string> showsOf(const Value& group) {
    std::map<std::string, std::string> shows;
    if (const Value* tiles = platform::findPath(group, "tilegroup.tiles.tile"); tiles && tiles->is_array()) {
      for (const auto& tile : *tiles) {
        if (tile.value("type", "") == "show") shows[tile["show"]["id"].get<std::string>()] = tile.value("title", "");
      }
    }
    return shows;
  }
  // The video record the video service gives for an id.
  Value record(const std::string& network, const std::string& id) {
    Value reply = get("/videos?brand=" + network + "&device=003_2&type=-1&video=" + id);
    const Value* list = platform::find(reply, "video");
    return list && list->is_array() && list->size() == 1 ? (*list)[0] : Value();
  }
  // The id of every video a module names (tiles and slides alike).
  static void videoIds(const Value& v, std::vector<std::string>& out) {
    if (v.is_object()) {
      if (const Value* video = platform::find(v, "video"); video && video->is_object() && video->contains("id"))
        out.push_back((*video)["id"].get<std::string>());
      for (const auto& [key, item] : v.items()) videoIds(item, out);
    } else if (v.is_array()) {
      for (const auto& item : v) videoIds(item, out);
    }
  }
  // The first video a module names: the video service reads every module file for each record, so the tests
  // ask it for one video of each module.
  std::vector<std::string> sampleVideoIds(const std::string& network, const std::string& moduleId) {
    std::vector<std::string> ids;
    videoIds(module(network, moduleId), ids);
    if (ids.size() > 1) ids.resize(1);
    return ids;
  }
  // The language of the sampled video records of a page's tile groups and slideshows: video id -> "show"."lang".
  std::map<std::string, std::string> languagesOfPage(const std::string& network, const Value& page) {
    std::map<std::string, std::string> languages;
    for (const auto& entry : page["modules"]) {
      const std::string type = entry.value("type", "");
      if (type != "tilegroup" && type != "slideshow") continue;
      for (const auto& id : sampleVideoIds(network, entry["id"].get<std::string>())) {
        Value r = record(network, id);
        languages[id] = r.is_object() ? r["show"].value("lang", "") : "no record";
      }
    }
    return languages;
  }
};

TEST_F(ShowRoutesTest, AllShowsGridHoldsTheBrandsOwnShowsOnly) {
  std::map<std::string, std::string> owner;  // show id or title -> the brand whose grid lists it
  for (const char* network : kBrands) {
    SCOPED_TRACE(network);
    auto grid = showsOf(module(network, "allshows-grid"));
    ASSERT_FALSE(grid.empty());
    // Every show of the brand's home "Top Shows" is in its grid, under the same title.
    auto top = showsOf(module(network, "featured-shows"));
    ASSERT_FALSE(top.empty());
    for (const auto& [id, title] : top) {
      ASSERT_TRUE(grid.count(id)) << id << " " << title;
      EXPECT_EQ(grid[id], title);
    }
    for (const auto& [id, title] : grid) {
      for (const std::string& key : {id, title}) {
        auto [it, fresh] = owner.emplace(key, network);
        EXPECT_TRUE(fresh) << key << " is in the grids of " << it->second << " and " << network;
      }
    }
    // The Spanish section's shows are the brand's too.
    for (const auto& [id, title] : showsOf(module(network, "espanol-series"))) EXPECT_TRUE(grid.count(id)) << id;
  }
}

TEST_F(ShowRoutesTest, EveryShowPageIsUnderASlideshowOfThatShow) {
  for (const char* network : kBrands) {
    for (const auto& [id, title] : showsOf(module(network, "allshows-grid"))) {
      SCOPED_TRACE(std::string(network) + " " + id + " " + title);
      Value page = layout(network, "show&show=" + id);
      ASSERT_EQ(platform::findPath(page, "show.id") ? page["show"]["id"] : Value(), Value(id)) << "a page of its own";
      const Value& modules = page["modules"];
      ASSERT_TRUE(modules.is_array() && !modules.empty());
      ASSERT_EQ(modules[0].value("type", ""), "slideshow");
      Value slideshow = module(network, modules[0]["id"].get<std::string>());
      const Value* slides = platform::findPath(slideshow, "slideshow.slides.slide");
      ASSERT_TRUE(slides && slides->is_array() && !slides->empty());
      for (const auto& slide : *slides) {
        // A slide leads to the show itself, or plays a video of the show.
        if (slide.value("type", "") == "show") {
          EXPECT_EQ(slide["link"]["value"], id);
        } else {
          std::vector<std::string> ids;
          videoIds(slide, ids);
          ASSERT_EQ(ids.size(), 1u) << slide.dump();
          EXPECT_EQ(record(network, ids[0])["show"].value("title", ""), title) << ids[0];
        }
      }
      // The page's groups hold the show's own videos.
      for (size_t i = 1; i < modules.size(); ++i) {
        for (const auto& video : sampleVideoIds(network, modules[i]["id"].get<std::string>())) EXPECT_EQ(record(network, video)["show"].value("title", ""), title) << video;
      }
    }
  }
}

// A collection tile of the home screen opens a page of its own: under the collection's own slide (its picture
// and title, the header of the page), groups that the module service answers with tiles.
TEST_F(ShowRoutesTest, EveryCollectionHasAPageUnderItsOwnSlide) {
  for (const char* network : kBrands) {
    const Value home = module(network, "featured-collections");
    const Value* tiles = platform::findPath(home, "tilegroup.tiles.tile");
    ASSERT_TRUE(tiles && tiles->is_array());
    size_t collections = 0;
    for (const auto& tile : *tiles) {
      if (tile.value("type", "") != "collection") continue;
      ++collections;
      const std::string id = tile["link"]["value"].get<std::string>(), title = tile.value("title", "");
      SCOPED_TRACE(std::string(network) + " " + id + " " + title);
      Value page = layout(network, "collection&collection=" + id);
      ASSERT_EQ(platform::findPath(page, "collection.id") ? page["collection"]["id"] : Value(), Value(id)) << "a page of its own";
      const Value& modules = page["modules"];
      ASSERT_TRUE(modules.is_array() && modules.size() >= 2);
      ASSERT_EQ(modules[0].value("type", ""), "slideshow");
      const Value slideshow = module(network, modules[0]["id"].get<std::string>());
      const Value* slides = platform::findPath(slideshow, "slideshow.slides.slide");
      ASSERT_TRUE(slides && slides->is_array() && slides->size() == 1u);
      EXPECT_EQ((*slides)[0].value("title", ""), title);
      const Value* pictures = platform::findPath((*slides)[0], "images.image");
      EXPECT_TRUE(pictures && pictures->is_array() && !pictures->empty());
      for (size_t i = 1; i < modules.size(); ++i) {
        ASSERT_EQ(modules[i].value("type", ""), "tilegroup");
        const Value group = module(network, modules[i]["id"].get<std::string>());
        const Value* groupTiles = platform::findPath(group, "tilegroup.tiles.tile");
        EXPECT_TRUE(groupTiles && groupTiles->is_array() && !groupTiles->empty()) << modules[i]["id"];
      }
    }
    EXPECT_GT(collections, 0u) << network;
  }
}

// The home's show tiles open their shows' own pages; an id without a page has none (404), never a shared page
// with the home's modules standing in.
TEST_F(ShowRoutesTest, HomeShowTilesOpenTheShowsOwnPagesAndAnIdWithoutOneHasNoPage) {
  httplib::Client c("127.0.0.1", services().port());
  auto status = [&](const std::string& network, const std::string& query) {
    auto r = c.Get("/layout?brand=" + network + "&device=003_2&authlevel=0&type=" + query);
    return r ? r->status : 0;
  };
  for (const char* network : kBrands) {
    SCOPED_TRACE(network);
    auto grid = showsOf(module(network, "allshows-grid"));
    std::map<std::string, std::string> idOfTitle;
    for (const auto& [id, title] : grid) idOfTitle[title] = id;
    int pages = 0;
    for (const char* home : {"featured-collections", "featured-shows"}) {
      Value group = module(network, home);
      const Value* tiles = platform::findPath(group, "tilegroup.tiles.tile");
      ASSERT_TRUE(tiles && tiles->is_array());
      for (const auto& tile : *tiles) {
        std::string kind = tile.value("type", "");
        if (kind != "show") continue;  // collections: EveryCollectionHasAPageUnderItsOwnSlide
        std::string id = tile["link"]["value"].get<std::string>(), title = tile.value("title", "");
        SCOPED_TRACE(kind + " " + id + " " + title);
        std::string query = kind + "&" + kind + "=" + id;
        const std::string& show = title;
        if (!idOfTitle.count(show)) {
          EXPECT_EQ(status(network, query), 404);
          continue;
        }
        Value page = layout(network, query);
        ASSERT_EQ(platform::findPath(page, kind + ".id") ? page[kind]["id"] : Value(), Value(id));
        const Value& modules = page["modules"];
        ASSERT_TRUE(modules.is_array() && !modules.empty());
        EXPECT_EQ(modules[0].value("id", ""), "show-" + idOfTitle[show] + "-slideshow");
        for (const auto& m : modules) EXPECT_EQ(m.value("id", "").rfind("featured-", 0), std::string::npos) << m.dump();
        ++pages;
      }
    }
    EXPECT_GE(pages, 4) << "the show tiles of the brand's shows";
    // An unknown id, no id, and an id that names no file.
    for (const std::string& query : {std::string("show&show=s-9999"), std::string("show"),
                                     std::string("collection&collection=..%2Fallshows")})
      EXPECT_EQ(status(network, query), 404) << query;
  }
}

TEST_F(ShowRoutesTest, VideosAreSpanishInTheSpanishSectionOnly) {
  for (const char* network : kBrands) {
    SCOPED_TRACE(network);
    std::vector<std::pair<std::string, Value>> english = {{"home", layout(network, "featured")}};
    for (const auto& [id, title] : showsOf(module(network, "allshows-grid")))
      english.emplace_back("show " + id, layout(network, "show&show=" + id));
    for (const auto& [name, page] : english) {
      auto languages = languagesOfPage(network, page);
      EXPECT_FALSE(languages.empty()) << name;
      for (const auto& [video, language] : languages) EXPECT_EQ(language, "en") << name << ": " << video;
    }
    Value spanishPage = layout(network, "en_espanol");
    ASSERT_EQ(spanishPage.value("type", ""), "en_espanol");
    ASSERT_EQ(spanishPage["modules"][0].value("type", ""), "slideshow");
    // Its groups (the slideshow is the home's, shared with the English pages).
    Value groups = Value::object();
    groups["modules"] = Value::array();
    for (const auto& entry : spanishPage["modules"])
      if (entry.value("type", "") == "tilegroup") groups["modules"].push_back(entry);
    auto spanish = languagesOfPage(network, groups);
    EXPECT_EQ(spanish.size(), 2u) << "one video of each of the two video groups";
    for (const auto& [video, language] : spanish) EXPECT_EQ(language, "es") << video;
  }
}

}  // namespace
