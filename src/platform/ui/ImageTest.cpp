/*
 * Checks images that are loaded from files and decoded late. One test walks good, damaged and
 * unreadable files and compares what is known from the header with what decoding yields. The other
 * checks that copies, background requests and direct draws end up with the same bitmap.
 */
#include "platform/ui/Image.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/TestImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ui {
namespace {

namespace fs = std::filesystem;

// The directory name carries the process id, so test processes running side by side do not share
// files.
class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zelvor-image-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const platform::Bytes& bytes) {
    std::string path = (dir_ / name).string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }
  fs::path dir_;
};

// A PNG whose header is intact and whose image data is not.
platform::Bytes damagedBody(platform::Bytes png) {
  // The first 33 bytes are the signature (8) and the header chunk (25); the last 12 are the end
  // chunk. Only what lies between is altered, so the size can still be read.
  for (size_t i = 33; i + 12 < png.size(); ++i) png[i] ^= 0x5A;
  return png;
}

// A PNG whose header claims more pixels than the decoder accepts.
platform::Bytes hugeHeader() {
  auto png = net::testimages::png(4, 4, 0, 0, 0);
  // The width is stored big-endian in bytes 16 to 19: 0x00011170 is 65536 + 4464.
  png[16] = 0, png[17] = 1, png[18] = 0x11, png[19] = 0x70;  // width 70000
  return png;
}

TEST_F(ImageFiles, FileImagesKnowTheirSizeBeforeDecodingAndDecodeOnce) {
  // `exists` false expects a null image. `drawable` false expects an image that has a size but
  // whose bitmap is null.
  struct Case {
    const char* name;
    platform::Bytes bytes;
    bool exists;
    Size size;
    bool drawable;
  };
  // The "@2x" suffix sets the scale, so 20 x 10 pixels measure 10 x 5 points; the names without a
  // suffix count pixels as points.
  const Case cases[] = {
      {"plain@2x.png", net::testimages::png(20, 10, 255, 0, 0), true, {10, 5}, true},
      {"damaged.png", damagedBody(net::testimages::png(20, 10, 255, 0, 0)), true, {20, 10}, false},
      {"photo.jpg", net::testimages::jpeg(16, 8, 10, 20, 30), true, {16, 8}, true},
      {"huge.png", hugeHeader(), false, {}, false},
      {"text.png", platform::Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'}, false, {}, false},
      {"empty.png", platform::Bytes{}, false, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = Image::imageWithContentsOfFile(write(c.name, c.bytes));
    ASSERT_EQ(image != nullptr, c.exists);
    if (!image) continue;
    EXPECT_EQ(image->size(), c.size);
    const auto& first = image->bitmap();
    EXPECT_EQ(first != nullptr, c.drawable);
    EXPECT_EQ(image->bitmap(), first);  // decoded once
    EXPECT_EQ(image->size(), c.size);   // the header's size stands after decoding
  }
  auto red = Image::imageWithContentsOfFile(write("red.png", net::testimages::png(3, 2, 255, 0, 0)));
  ASSERT_NE(red, nullptr);
  ASSERT_NE(red->bitmap(), nullptr);
  // The last pixel of the 3 x 2 image, as ARGB.
  EXPECT_EQ(red->bitmap()->pixel(2, 1), 0xFFFF0000u);
}

TEST_F(ImageFiles, CopiesAndBackgroundDecodingShareOneDecode) {
  auto image = Image::imageWithContentsOfFile(write("blue.png", net::testimages::png(64, 64, 0, 0, 255)));
  ASSERT_NE(image, nullptr);
  // The copy is made before anything is decoded, so equal bitmaps later show that the two share
  // their pixels.
  auto templated = image->imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate);
  image->decodeInBackground();
  image->decodeInBackground();  // a second request while the first may still run changes nothing
  platform::WorkerQueue::global().drain();
  ASSERT_NE(image->bitmap(), nullptr);
  EXPECT_EQ(templated->bitmap(), image->bitmap());
  EXPECT_EQ(image->bitmap()->pixel(63, 63), 0xFF0000FFu);
  // Decoding races with a draw on another thread: both see the one bitmap.
  auto racing = Image::imageWithContentsOfFile(write("green.png", net::testimages::png(256, 256, 0, 255, 0)));
  racing->decodeInBackground();
  // The plain address is kept for comparison: whichever thread decodes first, the bitmap must
  // still be this one once the queue is drained.
  const auto* drawn = racing->bitmap().get();
  platform::WorkerQueue::global().drain();
  EXPECT_EQ(racing->bitmap().get(), drawn);
  EXPECT_NE(drawn, nullptr);
}

}  // namespace
}  // namespace ui
