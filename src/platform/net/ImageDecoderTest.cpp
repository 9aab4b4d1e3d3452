/*
 * Checks decoding through the public calls, on generated images and on altered or cut copies of
 * them. Accepted images are judged by size and by one sampled pixel, and refused input by a null
 * result. The pixel limit is process-wide, so the test that lowers it has to put it back for
 * whatever runs later.
 */
#include "platform/net/ImageDecoder.h"

#include "platform/net/TestImages.h"

#include <gtest/gtest.h>

namespace {

unsigned channel(std::uint32_t px, int shift) { return (px >> shift) & 0xFF; }

TEST(ImageDecoderTest, DecodesPngWithPremultipliedAlpha) {
  auto bmp = net::ImageDecoder::decode(net::testimages::png(3, 2, 200, 100, 50, 128));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->width, 3);
  EXPECT_EQ(bmp->height, 2);
  EXPECT_EQ(bmp->stride, 12);
  std::uint32_t px = bmp->pixel(2, 1);
  EXPECT_EQ(channel(px, 24), 128u);
  // With alpha 128 the colours 200, 100 and 50 come out as 100, 50 and 25.
  EXPECT_EQ(channel(px, 16), (200u * 128 + 127) / 255);
  EXPECT_EQ(channel(px, 8), (100u * 128 + 127) / 255);
  EXPECT_EQ(channel(px, 0), (50u * 128 + 127) / 255);
}

TEST(ImageDecoderTest, DecodesJpegAsOpaque) {
  auto bmp = net::ImageDecoder::decode(net::testimages::jpeg(16, 8, 255, 0, 0));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->width, 16);
  EXPECT_EQ(bmp->height, 8);
  std::uint32_t px = bmp->pixel(5, 5);
  EXPECT_EQ(channel(px, 24), 255u);
  EXPECT_GT(channel(px, 16), 240u);  // lossy: close to pure red
  EXPECT_LT(channel(px, 8), 16u);
  EXPECT_LT(channel(px, 0), 16u);
}

TEST(ImageDecoderTest, RefusesWhatIsNotAnImage) {
  auto png = net::testimages::png(4, 4, 1, 2, 3);
  auto jpg = net::testimages::jpeg(8, 8, 1, 2, 3);
  std::vector<platform::Bytes> cases = {
      {},
      {'G', 'I', 'F', '8', '9', 'a'},
      platform::Bytes(png.begin(), png.begin() + long(png.size() / 2)),  // truncated PNG
      platform::Bytes(jpg.begin(), jpg.begin() + 20),                    // truncated JPEG header
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0},          // signature only
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(net::ImageDecoder::decode(cases[i]), nullptr) << "case " << i;
}

std::uint32_t crc32(const std::uint8_t* p, size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // Handles one bit per pass, lowest first. The mask 0 - (c & 1) is all ones when the low bit is
    // set and zero otherwise, so the polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

TEST(ImageDecoderTest, RefusesAHeaderClaimingAHugeImage) {
  auto png = net::testimages::png(1, 1, 0, 0, 0);
  // IHDR: type at 12..15, width and height at 16..23, CRC at 29..32. Claim 60000 x 60000 with a valid CRC,
  // so the refusal comes from the size check and not from a damaged chunk.
  for (int i : {16, 20}) {
    png[size_t(i)] = 0;
    png[size_t(i) + 1] = 0;
    // 0xEA60 is 60000, stored big-endian as PNG requires.
    png[size_t(i) + 2] = 0xEA;
    png[size_t(i) + 3] = 0x60;
  }
  // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset 12.
  std::uint32_t crc = crc32(png.data() + 12, 17);
  for (int k = 0; k < 4; ++k) png[size_t(29 + k)] = std::uint8_t(crc >> (24 - 8 * k));
  EXPECT_EQ(net::ImageDecoder::decode(png), nullptr);
}

// The pixel limit holds for both formats, at and just past it, and a lowered limit is restored.
TEST(ImageDecoderTest, ThePixelLimitIsInclusiveForBothFormats) {
  const size_t before = net::ImageDecoder::maxPixels();
  // The limit is 128 pixels: 16 x 8 just fits, while 17 x 8 is 136 and 16 x 9 is 144.
  net::ImageDecoder::setMaxPixels(16 * 8);
  struct Case {
    platform::Bytes bytes;
    bool decodes;
  } cases[] = {{net::testimages::png(16, 8, 1, 2, 3), true},  {net::testimages::png(17, 8, 1, 2, 3), false},
               {net::testimages::jpeg(16, 8, 1, 2, 3), true}, {net::testimages::jpeg(16, 9, 1, 2, 3), false}};
  // EXPECT rather than ASSERT lets a failed case still reach the line that restores the limit.
  for (const auto& c : cases) EXPECT_EQ(net::ImageDecoder::decode(c.bytes) != nullptr, c.decodes);
  net::ImageDecoder::setMaxPixels(before);
  EXPECT_TRUE(net::ImageDecoder::decode(net::testimages::png(17, 8, 1, 2, 3)));
}

}  // namespace
