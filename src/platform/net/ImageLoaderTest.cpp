#include "platform/net/ImageLoader.h"

#include "platform/net/LoopbackServer.h"
#include "testing/ZelvorTest.h"

namespace {

using net::ImageCache;
using net::ImageLoader;

std::shared_ptr<const platform::Bitmap> bitmap(int w, int h) {
  auto b = std::make_shared<platform::Bitmap>();
  b->width = w;
  b->height = h;
  b->stride = w * 4;
  b->pixels.resize(size_t(w * h * 4));
  return b;
}

TEST(ImageCacheTest, EvictsLeastRecentlyUsedByBytes) {
  ImageCache cache(1000);
  cache.addImageWithIdentifier(bitmap(10, 10), "a");  // 400 bytes
  cache.addImageWithIdentifier(bitmap(10, 10), "b");  // 800
  EXPECT_TRUE(cache.imageWithIdentifier("a"));       // a is now the most recent
  cache.addImageWithIdentifier(bitmap(10, 10), "c");  // 1200 > 1000: b goes
  EXPECT_TRUE(cache.imageWithIdentifier("a"));
  EXPECT_FALSE(cache.imageWithIdentifier("b"));
  EXPECT_TRUE(cache.imageWithIdentifier("c"));
  EXPECT_EQ(cache.memoryUsage(), 800u);

  cache.addImageWithIdentifier(bitmap(5, 5), "a");  // replacing an entry counts its new size only
  EXPECT_EQ(cache.memoryUsage(), 500u);
  cache.addImageWithIdentifier(bitmap(20, 20), "huge");  // larger than the whole cache: not kept
  EXPECT_FALSE(cache.imageWithIdentifier("huge"));
  EXPECT_EQ(cache.count(), 2u);
  cache.setMemoryCapacity(450);  // shrinking evicts the least recently used (c) until the rest fits
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_TRUE(cache.imageWithIdentifier("a"));
  EXPECT_EQ(cache.memoryUsage(), 100u);
}

class ImageLoaderTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    server_.start();
  }
  void TearDown() override {
    ZelvorTest::TearDown();
    server_.stop();
  }
  net::UrlRequest request(const std::string& path) { return net::UrlRequest::requestWithUrl(server_.url(path)); }

  struct Result {
    int calls = 0;
    std::shared_ptr<const platform::Bitmap> image;
    bool fromCache = false;
    std::optional<platform::Error> error;
  };
  void load(const void* owner, const std::string& path, Result& r) {
    ImageLoader::sharedLoader()->loadImageForOwner(
        owner, request(path),
        [&r](const std::shared_ptr<const platform::Bitmap>& image, const std::optional<platform::HttpUrlResponse>& response) {
          ++r.calls;
          r.image = image;
          r.fromCache = !response;
        },
        [&r](const platform::Error& e) {
          ++r.calls;
          r.error = e;
        });
  }

  net::testing::LoopbackServer server_;
};

unsigned red(const platform::Bitmap& b) { return (b.pixel(0, 0) >> 16) & 0xFF; }

TEST_F(ImageLoaderTest, LoadsThenServesFromTheCache) {
  int view = 0;
  Result first, second;
  load(&view, "/image.png?r=200&w=3&h=2", first);
  EXPECT_EQ(first.calls, 0);  // downloads are never told inside the call
  ASSERT_TRUE(runUntil([&] { return first.calls > 0; }));
  ASSERT_TRUE(first.image);
  EXPECT_EQ(first.image->width, 3);
  EXPECT_EQ(red(*first.image), 200u);
  EXPECT_FALSE(first.fromCache);

  load(&view, "/image.png?r=200&w=3&h=2", second);
  EXPECT_EQ(second.calls, 1);  // a cached image is handed over at once
  EXPECT_TRUE(second.fromCache);
  EXPECT_EQ(second.image, first.image);
  runUntil([&] { return !server_.requests().empty(); }, 2);  // the server logs just after answering
  EXPECT_EQ(server_.requests().size(), 1u);

  Result jpeg;
  load(&view, "/image.jpg?b=250&w=8&h=8", jpeg);
  ASSERT_TRUE(runUntil([&] { return jpeg.calls > 0; }));
  ASSERT_TRUE(jpeg.image);
  EXPECT_EQ(jpeg.image->width, 8);
}

// A cell that is reused for another row before its first image arrived shows only the second image.
TEST_F(ImageLoaderTest, ReusedOwnerNeverGetsTheStaleImage) {
  int cell = 0, otherCell = 0;
  Result stale, fresh, shared;
  load(&cell, "/image.png?r=10&delay=0.5", stale);
  load(&otherCell, "/image.png?r=10&delay=0.5", shared);  // the same URL for another view goes on
  load(&cell, "/image.png?r=20", fresh);
  ASSERT_TRUE(runUntil([&] { return fresh.calls > 0 && shared.calls > 0; }));
  ASSERT_TRUE(fresh.image);
  EXPECT_EQ(red(*fresh.image), 20u);
  ASSERT_TRUE(shared.image);
  EXPECT_EQ(red(*shared.image), 10u);
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(stale.calls, 0);
  EXPECT_EQ(fresh.calls, 1);

  // With no other owner left, a replaced load's download is cancelled and nothing is told.
  Result cancelled, last;
  load(&cell, "/image.png?r=30&delay=0.5", cancelled);
  ImageLoader::sharedLoader()->cancelImageLoadForOwner(&cell);
  EXPECT_EQ(ImageLoader::sharedLoader()->activeDownloadCount(), 0u);
  load(&cell, "/image.png?r=40", last);
  ASSERT_TRUE(runUntil([&] { return last.calls > 0; }));
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(cancelled.calls, 0);
}

TEST_F(ImageLoaderTest, Failures) {
  int view = 0;
  for (std::string path : {"/status/404", "/garbage.png"}) {
    Result r;
    load(&view, path, r);
    ASSERT_TRUE(runUntil([&] { return r.calls > 0; })) << path;
    EXPECT_FALSE(r.image) << path;
    ASSERT_TRUE(r.error) << path;
  }
}

}  // namespace
