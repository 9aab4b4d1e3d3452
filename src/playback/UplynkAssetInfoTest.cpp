// Asset information of the live stream: the reading of a reply and the rating text.
#include "playback/UplynkAssetInfo.h"
#include "testing/ZelvorTest.h"

namespace {

using platform::Value;

class UplynkAssetInfoTest : public ZelvorTest {};

// Runs each row from the reply to the text, so the film check, the range guard and the flag bit
// are tested together. The tie {3, 3} stays on the television side and gives "TV-G", while {3, 4}
// moves to the film table and gives "R".
TEST_F(UplynkAssetInfoTest, RatingText) {
  struct Case {
    int tv, movie, flags;
    const char* text;
  } cases[] = {
      {0, 0, 0, "N/A"},      {1, 0, 0, "TV-Y"},     {2, 0, 4, "TV-Y7-FV"}, {2, 0, 5, "TV-Y7-FV"},
      {2, 0, 3, "TV-Y7"},    {3, 0, 0, "TV-G"},     {4, 0, 0, "TV-PG"},    {5, 0, 0, "TV-14"},
      {6, 0, 0, "TV-MA"},    {7, 0, 0, "NR"},       {9, 0, 0, ""},         {-1, -2, 0, ""},
      {3, 4, 0, "R"},        {3, 3, 0, "TV-G"},     {0, 1, 0, "G"},        {0, 2, 0, "PG"},
      {0, 3, 0, "PG-13"},    {0, 5, 0, "NC-17"},    {0, 6, 0, "X"},        {0, 7, 0, "NR"},
      {0, 8, 0, ""},         {-3, 0, 0, "N/A"},  // a film rating above a negative TV rating
  };
  for (const auto& c : cases) {
    auto info = UplynkAssetInfo::initWithReply(Value{{"tv_rating", c.tv}, {"movie_rating", c.movie}, {"rating_flags", c.flags}});
    EXPECT_EQ(info->ratingFromInfo(), c.text) << c.tv << " " << c.movie << " " << c.flags;
    // In the row {-3, 0} the film check holds although the film rating is 0, so its "N/A" comes
    // from the film table, not from the television one.
    EXPECT_EQ(info->assetIsMovie(), c.movie > c.tv);
  }
}

TEST_F(UplynkAssetInfoTest, ReplyFieldsAndErrors) {
  // Mixes kinds on purpose: the number 1 must be taken for the flag "is_ad", but the text "3" must
  // not be taken for the number "tv_rating".
  auto info = UplynkAssetInfo::initWithReply(Value{{"asset", "0123456789abcdef0123456789abcdef"},
                                                   {"owner", "o1"},
                                                   {"duration", 30.5},
                                                   {"max_slice", 7},
                                                   {"slice_dur", 4.0},
                                                   {"thumb_prefix", "http://t/"},
                                                   {"is_ad", 1},
                                                   {"desc", "Promo"},
                                                   {"rates", {800, 1600}},
                                                   {"tv_rating", "3"},  // a text where a number belongs
                                                   {"movie_rating", 0}});
  EXPECT_FALSE(info->hasError());
  EXPECT_EQ(info->assetID(), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(info->owner(), "o1");
  EXPECT_DOUBLE_EQ(info->duration(), 30.5);
  EXPECT_EQ(info->sliceCount(), 7);
  EXPECT_DOUBLE_EQ(info->sliceDuration(), 4.0);
  EXPECT_TRUE(info->isAd());
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(info->rates(), (Value{800, 1600}));
  EXPECT_EQ(info->tvRating(), 0) << "a value of another kind counts as missing";
  EXPECT_EQ(info->description(), "0123456789abcdef0123456789abcdef - (7)");

  // The reply carries an ad flag and an asset id beside the error, so the default values below
  // show that reading stopped at the error.
  auto failed = UplynkAssetInfo::initWithReply(Value{{"error", true}, {"is_ad", true}, {"asset", "x"}});
  EXPECT_TRUE(failed->hasError());
  EXPECT_FALSE(failed->isAd()) << "nothing else is read from an error reply";
  EXPECT_EQ(failed->assetID(), "");
  // Both ratings are still 0, and 0 is not above 0, so the television side answers for 0.
  EXPECT_EQ(failed->ratingFromInfo(), "N/A");
}

}  // namespace
