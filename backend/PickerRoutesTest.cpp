// The pickers' artwork service and the media the pickers show, fetched as the application does.
#include "backend/Services.h"
#include "platform/foundation/Value.h"
#include "testing/BackendFixture.h"

#include <httplib.h>

namespace {

using platform::Value;

// Sends real HTTP requests to the back end at the fixture's baseUrl() and checks what comes back.
// One test reads picker artwork replies as JSON through get(); the other takes the logo addresses
// from the distributor list, then downloads each one, the fixed artwork and the intro clip.
class PickerRoutesTest : public BackendTest {
 protected:
  httplib::Client client() {
    httplib::Client c(baseUrl());
    c.set_read_timeout(5, 0);
    return c;
  }
  // Status 0 means that no HTTP reply came at all; a body that isn't JSON gives a null Value
  // beside the real status.
  std::pair<int, Value> get(const std::string& path) {
    auto c = client();
    auto r = c.Get(path);
    if (!r) return {0, Value()};
    return {r->status, platform::parseJson(r->body).value_or(Value())};
  }
};

TEST_F(PickerRoutesTest, ArtworkByLinkTypeWithItsDefaultAndRefusals) {
  auto [status, video] = get("/picker?brand=004&device=003_1&authlevel=0&id=v1&type=video");
  ASSERT_EQ(status, 200);
  EXPECT_EQ(video.value("type", ""), "marketing");
  const Value* images = platform::findPath(video, "images.image");
  ASSERT_TRUE(images && images->is_array() && !images->empty());
  for (const auto& image : *images) {
    EXPECT_EQ(image.value("type", ""), "v5-square-mvpd");
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(image.value("value", "").rfind(baseUrl() + "/media/picker/", 0), 0u);
  }
  EXPECT_EQ(get("/picker?brand=009&device=002&id=g1&type=game").second.value("type", ""), "generic");

  // Each query breaks one rule only, so its status can come from no other check: brand, then
  // device, then id.
  for (auto [path, expected] : std::vector<std::pair<std::string, int>>{
           {"/picker?brand=999&device=003_1&id=v1&type=video", 404},
           {"/picker?brand=004&device=phone&id=v1&type=video", 400},
           {"/picker?brand=004&device=003_1&type=video", 400}}) {
    EXPECT_EQ(get(path).first, expected) << path;
  }
}

TEST_F(PickerRoutesTest, EveryProviderLogoArtworkAndTheIntroClipAreServed) {
  auto [status, list] = get("/distributors?brand=004&device=003_1&affiliate=-1");
  ASSERT_EQ(status, 200);
  std::vector<std::string> paths{"/media/picker/artwork-high.png", "/media/picker/artwork-low.png"};
  for (const auto& d : *platform::findPath(list, "distributors.distributor")) {
    const Value* thumbs = platform::findPath(d, "thumbnails.thumbnail");
    if (!thumbs) continue;
    // The client already holds the host, so the base is cut off to leave a path.
    for (const auto& t : *thumbs) paths.push_back(t.value("$", "").substr(baseUrl().size()));
  }
  // Two paths are fixed, so passing takes at least 19 logos; a nearly empty list can't slip
  // through the loop.
  ASSERT_GT(paths.size(), 20u);
  auto c = client();
  for (const auto& path : paths) {
    auto r = c.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png") << path;
  }
  auto clip = c.Get("/media/clips/signin-intro.mp4");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->status, 200);
  EXPECT_GT(clip->body.size(), 10000u);
}

}  // namespace
