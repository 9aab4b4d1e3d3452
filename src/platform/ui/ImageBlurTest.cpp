// The blur behind frosted backgrounds: spreading of an edge, saturation, tint and mask.
#include "platform/ui/ImageBlur.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Left half black, right half pure red; 40 x 20 pixels at scale 2.
std::shared_ptr<ui::Image> halves() {
  auto b = std::make_shared<platform::Bitmap>();
  b->width = 40;
  b->height = 20;
  b->stride = 160;
  b->pixels.resize(size_t(b->stride) * 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      reinterpret_cast<std::uint32_t*>(b->pixels.data())[y * 40 + x] = x < 20 ? 0xff000000u : 0xffff0000u;
  return std::make_shared<ui::Image>(b, 2);
}
int channel(const ui::Image& i, int x, int y, int shift) { return int((i.bitmap()->pixel(x, y) >> shift) & 255); }

TEST(ImageBlurTest, BlurSpreadsAnEdgeAndKeepsSizeAndScale) {
  auto image = halves();
  auto plain = ui::blurredImage(*image, 0, std::nullopt, 1);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->bitmap()->pixel(5, 5), image->bitmap()->pixel(5, 5));
  EXPECT_EQ(plain->bitmap()->pixel(30, 5), image->bitmap()->pixel(30, 5));

  auto blurred = ui::blurredImage(*image, 3, std::nullopt, 1);
  ASSERT_NE(blurred, nullptr);
  EXPECT_EQ(blurred->size(), image->size());
  EXPECT_EQ(blurred->scale(), 2);
  int left = channel(*blurred, 18, 10, 16), right = channel(*blurred, 21, 10, 16);
  EXPECT_GT(left, 20);    // red has spread into the black half
  EXPECT_LT(right, 235);  // and black into the red half
  EXPECT_LT(left, right);
  EXPECT_EQ(channel(*blurred, 0, 10, 24), 255);  // opaque stays opaque
  EXPECT_EQ(ui::blurredImage(ui::Image(std::make_shared<platform::Bitmap>(), 1), 3, std::nullopt, 1), nullptr);
}

TEST(ImageBlurTest, SaturationTintAndMask) {
  auto image = halves();
  // No saturation: red becomes the grey of its luminance (0.2126 * 255).
  auto grey = ui::blurredImage(*image, 0, std::nullopt, 0);
  for (int shift : {16, 8, 0}) EXPECT_NEAR(channel(*grey, 30, 5, shift), 54, 1) << shift;
  // More saturation keeps pure red pure.
  auto vivid = ui::blurredImage(*image, 0, std::nullopt, 1.8);
  EXPECT_EQ(channel(*vivid, 30, 5, 16), 255);
  EXPECT_EQ(channel(*vivid, 30, 5, 8), 0);
  // Black at half alpha halves the brightness.
  auto tinted = ui::blurredImage(*image, 0, ui::Color::colorWithWhiteAlpha(0, 0.5), 1);
  EXPECT_NEAR(channel(*tinted, 30, 5, 16), 128, 1);
  // A mask that covers only the left half: the right half keeps its original colour.
  auto maskBitmap = std::make_shared<platform::Bitmap>();
  maskBitmap->width = 2;
  maskBitmap->height = 1;
  maskBitmap->stride = 8;
  maskBitmap->pixels = {0, 0, 0, 255, 0, 0, 0, 0};
  ui::Image mask(maskBitmap, 1);
  auto masked = ui::blurredImage(*image, 0, std::nullopt, 0, &mask);
  EXPECT_EQ(channel(*masked, 35, 5, 16), 255);
  EXPECT_EQ(channel(*masked, 35, 5, 8), 0);
  EXPECT_NEAR(channel(*masked, 2, 5, 16), 0, 1);
}

}  // namespace
