// The home slideshow as the back end serves it: for every brand, each slide's pictures and logo are drawn, a
// video slide's clip is an MP4 file, and the sponsor request of a slide's ad marker answers with a logo that
// exists, or with nothing for a slide without a sponsor.

#include "backend/Services.h"
#include "platform/foundation/Value.h"
#include "testing/BackendFixture.h"

#include <httplib.h>
#include <gtest/gtest.h>

namespace {

using platform::Value;

class SlideRoutesTest : public BackendTest {
 protected:
  httplib::Result get(const std::string& pathAndQuery) {
    httplib::Client c("127.0.0.1", port());
    return c.Get(pathAndQuery);
  }
  int port() const { return std::stoi(baseUrl().substr(baseUrl().rfind(':') + 1)); }
  std::string pathOf(const std::string& url) const { return url.substr(baseUrl().size()); }
  void expectServed(const std::string& url, const std::string& magic, size_t at) {
    SCOPED_TRACE(url);
    ASSERT_EQ(url.rfind(baseUrl(), 0), 0u);
    auto r = get(pathOf(url));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body.substr(at, magic.size()), magic);
  }
};

TEST_F(SlideRoutesTest, EveryBrandsSlidesPicturesClipsAndSponsorsAreServed) {
  const std::string png = "\x89PNG";
  for (const char* network : {"004", "009", "008"}) {
    SCOPED_TRACE(network);
    auto r = get(std::string("/module/featured-slideshow?brand=") + network + "&device=002");
    ASSERT_TRUE(r && r->status == 200);
    Value module = platform::parseJson(r->body).value_or(Value());
    const Value* slides = platform::findPath(module, "slideshow.slides.slide");
    ASSERT_TRUE(slides && slides->is_array());
    ASSERT_EQ(slides->size(), 3u);
    int videos = 0, sponsored = 0;
    for (const auto& slide : *slides) {
      for (const auto& image : slide["images"]["image"]) expectServed(image["value"].get<std::string>(), png, 0);
      if (slide.contains("logo")) expectServed(slide["logo"]["value"].get<std::string>(), png, 0);
      if (slide.contains("slidevideo")) {
        ++videos;
        expectServed(slide["slidevideo"].get<std::string>(), "ftyp", 4);
      }
      std::string params = slide["admarker"]["params"].get<std::string>();
      httplib::Client c("127.0.0.1", port());
      auto ad = c.Post(std::string("/ads?brand=") + network + "&device=002", params.substr(1),
                       "application/x-www-form-urlencoded");
      ASSERT_TRUE(ad && ad->status == 200);
      Value reply = platform::parseJson(ad->body).value_or(Value());
      if (const Value* list = platform::findPath(reply, "ads.ad")) {
        ++sponsored;
        expectServed((*list)[0]["asset"].get<std::string>(), png, 0);
      }
    }
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(sponsored, 2);
  }
}

}  // namespace
