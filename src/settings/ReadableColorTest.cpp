// Readable text colours: the contrast ratio, the choice between the brand's colour, its alternatives and a
// mended one, and the average of a background image.

#include "settings/ReadableColor.h"

#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ui::Color;

TEST(ReadableColorTest, ContrastIsTheLuminanceRatio) {
  EXPECT_NEAR(ReadableColor::contrast(Color::blackColor(), Color::whiteColor()), 21, 0.01);
  EXPECT_NEAR(ReadableColor::contrast(Color::whiteColor(), Color::whiteColor()), 1, 0.01);
  EXPECT_NEAR(ReadableColor::contrast(Color::fromRgb(0x767676), Color::whiteColor()), 4.54, 0.02);
}

TEST(ReadableColorTest, AColourThatDoesNotReadIsReplacedByOneThatDoes) {
  const Color white = Color::whiteColor(), paleBlue = Color::fromRgb(0x5EC0EC), purple = Color::fromRgb(0x520D9C),
              paleBackground = Color::fromRgb(0xDDF0FA), navy = Color::fromRgb(0x1D4F9A);
  struct Case {
    const char* name;
    Color text, background;
    std::vector<Color> alternatives;
    std::optional<Color> expected;  // nullopt: a mended colour, checked only for its contrast
  } cases[] = {
      {"purple reads on white and stays", purple, white, {}, purple},
      {"white on a pale background takes the brand's colour", white, paleBackground, {purple}, purple},
      {"an alternative that does not read either is passed over", white, paleBackground, {paleBlue}, std::nullopt},
      {"pale blue on white is darkened", paleBlue, white, {}, std::nullopt},
      {"pale blue on navy is lightened", paleBlue, navy, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Color got = ReadableColor::on(c.text, c.background, c.alternatives);
    EXPECT_GE(ReadableColor::contrast(got, c.background), ReadableColor::kMinimumContrast);
    if (c.expected) {
      EXPECT_TRUE(got.isEqual(*c.expected));
    }
  }
  // Mended, the colour keeps its hue's side: darker on a light background, lighter on a dark one.
  EXPECT_LT(ReadableColor::on(paleBlue, white).blue, paleBlue.blue);
  EXPECT_GT(ReadableColor::on(paleBlue, navy).red, paleBlue.red);
}

TEST(ReadableColorTest, TheAverageOfAnImageIsItsOpaquePixels) {
  auto bitmap = std::make_shared<platform::Bitmap>();
  bitmap->width = 8;
  bitmap->height = 8;
  bitmap->stride = 8 * 4;
  bitmap->pixels.assign(size_t(bitmap->stride) * 8, 0);
  // Opaque red on the left half, transparent on the right: the average is red.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x)
      *reinterpret_cast<std::uint32_t*>(bitmap->pixels.data() + y * bitmap->stride + x * 4) = 0xffff0000;
  ui::Image image(bitmap, 1);
  auto average = ReadableColor::averageColor(image);
  ASSERT_TRUE(average);
  EXPECT_NEAR(average->red, 1, 0.01);
  EXPECT_NEAR(average->green, 0, 0.01);
  EXPECT_FALSE(ReadableColor::averageColor(ui::Image(std::make_shared<platform::Bitmap>(), 1)));
}

}  // namespace
