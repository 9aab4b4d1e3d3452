// Video records: the tile-level record (parse, archive, copy), the video service's record with its cues,
// thumbnails and analytics codes, and the show record.

#include "config/ContentRecordArchive.h"
#include "config/ShowDataModel.h"
#include "config/VideoDataModel.h"
#include "config/VideoModel.h"
#include "playback/VideoManager.h"
#include "shell/DateFormatterUtility.h"
#include "testing/ZelvorTest.h"
#include "testing/JsonText.h"

#include <stdexcept>

namespace {

using platform::Value;

class VideoRecordsTest : public ZelvorTest {
 protected:
  std::string emText(double seconds) {
    return DateFormatterUtility::dateFormatEM().stringFromDate(platform::Date{seconds});
  }
};

// Matching is exact on case and takes text only. "SF", an empty string, null and the number 1 all
// fall back to 0, which is also the code of "lf", so a 0 alone does not show that a type was
// served.
TEST_F(VideoRecordsTest, VideoTypeCodes) {
  struct Case {
    const char* type;
    long expected;
  } cases[] = {{R"("lf")", 0}, {R"("sf")", 1}, {R"("mp")", 2}, {R"("es")", 3},
               {R"("SF")", 0}, {R"("")", 0},   {"null", 0},     {"1", 0}};
  for (const auto& c : cases) {
    // The type is spliced in as raw JSON, so each table entry brings its own quotes; that is how
    // null and 1 can stand as values that are not text.
    auto v = VideoDataModel::initWithDictionary(json(std::string(R"({"type":)") + c.type + "}"));
    EXPECT_EQ(v->videoType(), c.expected) << c.type;
  }
  EXPECT_EQ(VideoDataModel::initWithDictionary(json("{}"))->videoType(), 0);
}

TEST_F(VideoRecordsTest, TileVideoFieldsAndDates) {
  std::string em = emText(kStartDate);
  // The input mixes numbers and text on purpose: the id 123 and the episode number 7 are read as
  // text, while the access level "1" becomes a number. The duration stays the served text, with no
  // unit conversion.
  auto v = VideoDataModel::initWithDictionary(json(R"({"accesslevel":"1","id":123,"title":"Ep","showTitle":"Fallback",
      "description":"d","link":{"target":"_self","type":"video","value":"v1"},"duration":"90500","tvrating":"TV-Y",
      "episodenumber":7,"showid":"s","longdescription":"ld","showprefix":"sp","seasonnumber":"2","showurl":"u",
      "workflowid":"w","houseid":"h","airtime":"aired 2026-12-15T10:00:00Z","expiredate":"no date here",
      "availabledate":")" + em + R"("})"));
  EXPECT_EQ(v->accessLevel(), 1u);
  EXPECT_EQ(v->videoId(), "123");
  EXPECT_EQ(v->videoShowTitle(), "Fallback");
  EXPECT_EQ(v->linkTarget(), "_self");
  EXPECT_EQ(v->linkType(), "video");
  EXPECT_EQ(v->linkValue(), "v1");
  EXPECT_EQ(v->durationValue(), "90500");
  EXPECT_EQ(v->rating(), "TV-Y");
  EXPECT_EQ(v->episodeNumber(), "7");
  EXPECT_EQ(v->houseId(), "h");
  ASSERT_TRUE(v->airTime());
  // The time is picked out of the text around it, here after the word "aired". Text that holds no
  // time, as in "expiredate", gives no date instead of a default one.
  EXPECT_DOUBLE_EQ(v->airTime()->secondsSince1970, 1797328800.0);
  EXPECT_FALSE(v->expireDate());
  // This field takes the text that emText makes, and the parse must return the very second that
  // was formatted.
  ASSERT_TRUE(v->availableDate()) << em;
  EXPECT_DOUBLE_EQ(v->availableDate()->secondsSince1970, kStartDate);
  EXPECT_FALSE(v->closedCaptionsEnabled());

  // Only the exact form of the availability date is accepted.
  auto other = VideoDataModel::initWithDictionary(
      json(R"({"availabledate":"2026-06-01","showtitle":"Main","showTitle":"Fallback"})"));
  EXPECT_FALSE(other->availableDate());
  // The lower-case key wins when both spellings are served.
  EXPECT_EQ(other->videoShowTitle(), "Main");
  // The fallback depends on whether the key is present, not on its content: a null "showtitle"
  // still counts as present and reads as "", so "F" is not used.
  EXPECT_EQ(VideoDataModel::initWithDictionary(json(R"({"showtitle":null,"showTitle":"F"})"))->videoShowTitle(), "");

  // Every field but the type is assigned again by a second parse, so missing keys clear it.
  v->storeDictionary(json(R"({"type":"zz"})"));
  EXPECT_EQ(v->videoId(), "");
  EXPECT_FALSE(v->airTime());
  // The unknown code gives 0, which is also what this record held before, since the first reply
  // had a type only inside its link.
  EXPECT_EQ(v->videoType(), 0);
}

// The two ways of duplicating a record lose different fields: archiving loses the rating and keeps
// the captions flag, while copy() keeps the rating and resets the flag. Code that depends on
// either field has to know which way its record came.
TEST_F(VideoRecordsTest, VideoDataArchiveDropsTheRatingAndCopyDropsCaptions) {
  auto v = VideoDataModel::initWithDictionary(json(R"({"id":"v","tvrating":"TV-G","type":"mp","houseid":"h",
      "airtime":"2026-12-15T10:00:00Z"})"));
  // The flag is set by hand because parsing a tile-level reply leaves it false, and a false value
  // could not show what each path does with it.
  v->setClosedCaptionsEnabled(true);
  auto data = platform::KeyedArchiver::archivedDataWithRootObject(v);
  ASSERT_TRUE(data);
  // Registration comes before unarchiving, which has to find the classes named in the data; the
  // allowed set then limits which of them may be decoded.
  ContentRecordArchive::registerClasses();
  auto back =
      platform::KeyedUnarchiver::unarchivedObjectOfClass<VideoDataModel>(*data, ContentRecordArchive::allowedClasses());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rating(), "");
  EXPECT_TRUE(back->closedCaptionsEnabled());
  EXPECT_EQ(back->videoType(), 2);
  EXPECT_EQ(back->houseId(), "h");
  EXPECT_EQ(back->airTime(), v->airTime());

  auto copy = v->copy();
  EXPECT_EQ(copy->rating(), "TV-G");
  EXPECT_FALSE(copy->closedCaptionsEnabled());
  EXPECT_EQ(copy->airTime(), v->airTime());
}

TEST_F(VideoRecordsTest, ServiceRecordReadsNestedKeysAsText) {
  // Each value sits at a different depth, and several keys repeat at two levels: "id", "type",
  // "title" and "trackcode" occur both at the top and inside "show". A lookup at the wrong level
  // would therefore give a visibly different value.
  auto m = VideoModel::initWithDictionary(json(R"({"expiredate":"x","accesslevel":"1","id":"v9","tmsid":"t",
      "type":"sf","assets":{"asset":[{"value":"https://a/1.m3u8"},{"value":"second"}]},
      "closedcaption":{"enabled":"true"},"airdates":{"airdate":"a"},"availdate":"b","duration":{"value":90000},
      "number":7,"season":{"num":"2"},"title":"Ep","description":"Desc","tvrating":{"rating":"TV-Y7"},
      "show":{"title":"Show","showPrefix":"sp","lang":"en","trackcode":{"generic":{"ccategory":"c","cgenre":"g"}},
              "id":"s1","type":"show"},
      "trackcode":{"generic":{"cvideo":"cv"}},
      "thumbnails":{"thumbnail":[{"height":"10","width":20,"value":"u","type":"t","quality":"hi"}]}})"));
  EXPECT_EQ(m->videoId(), "v9");
  EXPECT_EQ(m->accessLevel(), "1");
  EXPECT_EQ(m->videoType(), "sf");
  // Of several assets the first is taken; "second" is ignored.
  EXPECT_EQ(m->videoAsset().value("value", ""), "https://a/1.m3u8");
  EXPECT_TRUE(m->closedCaptionsEnabled());
  EXPECT_EQ(m->duration(), "90000");
  EXPECT_EQ(m->epNum(), "7");
  EXPECT_EQ(m->seasonNum(), "2");
  // The show's tracking code is its "showPrefix". The category and genre come from the show's own
  // "trackcode", but the video code comes from the one at the top level.
  EXPECT_EQ(m->showTrackCode(), "sp");
  EXPECT_EQ(m->ccategory(), "c");
  EXPECT_EQ(m->cgenre(), "g");
  EXPECT_EQ(m->cvideo(), "cv");
  EXPECT_EQ(m->showDataModel()->showId(), "s1");
  EXPECT_EQ(m->showDataModel()->type(), 4);
  ASSERT_EQ(m->images().size(), 1u);
  // The height is served as text and the width as a number, and both are accepted; "10" becomes
  // 10.
  EXPECT_EQ(m->images()[0]->imageheight(), 10u);
  EXPECT_EQ(m->images()[0]->imageQuality(), "") << "thumbnails carry no quality";

  // The reduced tile-level record.
  auto v = m->videoData();
  // The access level changes form on the way: the service record keeps the text "1", the tile
  // record the number 1. The duration stays text in both.
  EXPECT_EQ(v->accessLevel(), 1u);
  EXPECT_EQ(v->videoId(), "v9");
  EXPECT_TRUE(v->closedCaptionsEnabled());
  EXPECT_EQ(v->videoTitle(), "Ep");
  EXPECT_EQ(v->videoShowTitle(), "Show");
  EXPECT_EQ(v->videoDescription(), "Desc");
  EXPECT_EQ(v->durationValue(), "90000");
  EXPECT_EQ(v->rating(), "TV-Y7");
  EXPECT_EQ(v->videoType(), 0) << "the type text does not reach the tile record";
  EXPECT_EQ(v->linkType(), "");
  EXPECT_FALSE(v->airTime());
}

// None of these shapes may stop the parse. A single object in place of a list is accepted for
// cues, giving one cue, but not for thumbnails or assets, where it counts as nothing. List
// elements that are not objects are skipped, so [1,{"value":"u"}] gives one image. An episode
// number is kept as served, even "12b".
TEST_F(VideoRecordsTest, ServiceRecordOddShapes) {
  struct Case {
    const char* reply;
    std::string epNum, cvideo;
    size_t images, cues;
    bool asset;
  } cases[] = {
      {R"({})", "", "", 0, 0, false},
      {R"({"number":null,"trackcode":{"generic":"text"}})", "", "", 0, 0, false},
      {R"({"number":"12b","trackcode":{"generic":{}}})", "12b", "", 0, 0, false},
      {R"({"thumbnails":{"thumbnail":{"value":"single"}}})", "", "", 0, 0, false},
      {R"({"assets":{"asset":[]},"cues":{"cue":{"value":1500,"type":"ad"}}})", "", "", 0, 1, false},
      {R"({"assets":{"asset":{"value":"single"}},"cues":{"cue":[{"value":1},{"value":2}]}})", "", "", 0, 2, false},
      {R"({"cues":{"cue":"x"},"thumbnails":{"thumbnail":[1,{"value":"u"}]}})", "", "", 1, 0, false},
      {R"({"assets":{"asset":[{"value":"a"}]},"show":"text"})", "", "", 0, 0, true},
  };
  for (const auto& c : cases) {
    auto m = VideoModel::initWithDictionary(json(c.reply));
    EXPECT_EQ(m->epNum(), c.epNum) << c.reply;
    EXPECT_EQ(m->cvideo(), c.cvideo) << c.reply;
    EXPECT_EQ(m->images().size(), c.images) << c.reply;
    EXPECT_EQ(m->adCues().size(), c.cues) << c.reply;
    // Without a usable asset the value is not an object, so callers must test for that before
    // reading its keys.
    EXPECT_EQ(m->videoAsset().is_object(), c.asset) << c.reply;
    // The show record and the tile record exist even when "show" is missing or is plain text.
    ASSERT_TRUE(m->showDataModel()) << c.reply;
    ASSERT_TRUE(m->videoData()) << c.reply;
  }
}

TEST_F(VideoRecordsTest, AdCues) {
  auto cues = VideoModel::getAdCues(json(R"({"cues":{"cue":[{"value":1500,"type":"ad"},{"value":"300000","type":"bb"},
      {"value":0,"type":"bb:ad"},{"value":5000,"type":"pr"},{"value":9000,"type":"ec"},{"value":999,"type":"xx"}]}})"));
  ASSERT_EQ(cues.size(), 6u);
  // Each value is divided by 1000 and the remainder dropped: 1500 gives 1, "300000" gives 300
  // although it is text, and 999 gives 0.
  long stamps[] = {1, 300, 0, 5, 9, 0};
  // In input order: "ad" is a mid-roll, "bb" and "bb:ad" are pre-rolls, "pr" is a post-roll and
  // "ec" an end card. The unknown "xx" is kept as a pre-roll and not dropped, so the list is as
  // long as the reply's.
  AdGroupType types[] = {AdGroupTypeMidRoll, AdGroupTypePreRoll,  AdGroupTypePreRoll,
                         AdGroupTypePostRoll, AdGroupTypeEndCard, AdGroupTypePreRoll};
  for (size_t i = 0; i < cues.size(); ++i) {
    EXPECT_EQ(cues[i]->timestamp(), stamps[i]) << i;
    EXPECT_EQ(cues[i]->type(), types[i]) << i;
    // A cue is locked from the moment it is parsed.
    EXPECT_TRUE(cues[i]->isLocked());
  }
  EXPECT_TRUE(VideoModel::getAdCues(json("{}")).empty());
}

TEST_F(VideoRecordsTest, ParsingLeavesThePlaybackLanguageAlone) {
  auto manager = VideoManager::instance();
  // The manager is a shared instance, so the flag is set explicitly before each parse, and each
  // time to the opposite of the record's language. A parse that wrote to it would then change it
  // and be noticed.
  manager->setIsSpanishVideo(false);
  auto spanish = VideoModel::initWithDictionary(json(R"({"show":{"lang":"es"}})"));
  EXPECT_TRUE(spanish->isSpanishLanguage());
  EXPECT_FALSE(manager->isSpanishVideo()) << "reading a record must not switch the playing language";
  manager->setIsSpanishVideo(true);
  // The second half goes through the on-demand record, which wraps a video record, so that route
  // is covered as well.
  auto english = VideoOnDemandDataModel::initWithDictionary(json(R"({"show":{"lang":"en"}})"));
  EXPECT_FALSE(english->videoModel()->isSpanishLanguage());
  EXPECT_TRUE(manager->isSpanishVideo());
}

TEST_F(VideoRecordsTest, ShowRecordIdsTypesAndImages) {
  // "@id" is used only when "id" gives no text. The type is 4 for "show" under "type" or "Show"
  // under "@type"; the case must fit the key, and a "type" of "series" does not keep "@type" from
  // deciding. Unlike the thumbnails of a video, a single image object counts as a list of one, and
  // the 7 among the images is skipped.
  struct Case {
    const char* reply;
    std::string showId;
    long type;
    size_t images;
  } cases[] = {
      {R"({"id":"","@id":"at-1"})", "at-1", 0, 0},
      {R"({"id":"s","@id":"at-1"})", "s", 0, 0},
      {R"({})", "", 0, 0},
      {R"({"type":"show"})", "", 4, 0},
      {R"({"type":"Show"})", "", 0, 0},
      {R"({"@type":"Show"})", "", 4, 0},
      {R"({"@type":"show"})", "", 0, 0},
      {R"({"type":"series","@type":"Show"})", "", 4, 0},
      {R"({"images":{"image":{"value":"one"}}})", "", 0, 1},
      {R"({"images":{"image":[]}})", "", 0, 0},
      {R"({"images":""})", "", 0, 0},
      {R"({"images":{"image":[{"value":"a"},{"value":"b"},7]}})", "", 0, 2},
  };
  for (const auto& c : cases) {
    auto show = ShowDataModel::initWithDictionary(json(c.reply));
    EXPECT_EQ(show->showId(), c.showId) << c.reply;
    EXPECT_EQ(show->type(), c.type) << c.reply;
    // A parsed show has a list even when it holds no images, so this is checked before the size is
    // read through the pointer.
    ASSERT_TRUE(show->images()) << c.reply;
    EXPECT_EQ(show->images()->size(), c.images) << c.reply;
  }
  auto show = ShowDataModel::initWithDictionary(json(R"({"images":{"image":{"value":"u","height":"5"}}})"));
  EXPECT_EQ((*show->images())[0]->imageType(), "");
  EXPECT_EQ((*show->images())[0]->imageQuality(), "");
  EXPECT_EQ((*show->images())[0]->imageheight(), 5u);
  // A null value is treated as an empty reply, but a reply of another shape, such as an array, is
  // refused with an exception.
  EXPECT_TRUE(ShowDataModel::initWithDictionary(Value())->images());
  EXPECT_THROW(ShowDataModel::initWithDictionary(json("[1]")), std::invalid_argument);
}

TEST_F(VideoRecordsTest, ShowAirDatesAndArchive) {
  auto show = ShowDataModel::initWithDictionary(json(R"({"id":"s","title":"T","tracktitle":"tt","description":"d",
      "latestepisodeairdate":"2026-12-15T10:00:00Z","latestclipairdate":"",
      "images":{"image":[{"value":"u","type":"t","quality":"q"}]}})"));
  ASSERT_TRUE(show->latestEpisodeAirDate());
  // Empty text and text without a time, such as "soon", both leave the date unset.
  EXPECT_FALSE(show->latestClipAirDate());
  EXPECT_FALSE(ShowDataModel::initWithDictionary(json(R"({"latestepisodeairdate":"soon"})"))->latestEpisodeAirDate());
  // The defaults differ by kind: missing text reads as "", while the missing comscore value stays
  // null.
  EXPECT_EQ(show->brand(), "");
  EXPECT_TRUE(show->comscore().is_null());

  // These fields had no value after the parse, so they are set here to give the archive something
  // to carry.
  show->setLatestClipAirDate(platform::Date{kStartDate});
  show->setGenre("comedy");
  show->setComscore({{"c2", "x"}});
  ContentRecordArchive::registerClasses();
  auto back = platform::KeyedUnarchiver::unarchivedObjectOfClass<ShowDataModel>(
      *platform::KeyedArchiver::archivedDataWithRootObject(show), ContentRecordArchive::allowedClasses());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->showId(), "s");
  EXPECT_EQ(back->trackTitle(), "tt");
  EXPECT_EQ(back->descriptionText(), "d");
  EXPECT_EQ(back->genre(), "comedy");
  EXPECT_EQ(back->comscore(), Value({{"c2", "x"}}));
  EXPECT_EQ(back->latestEpisodeAirDate(), show->latestEpisodeAirDate());
  EXPECT_EQ(back->latestClipAirDate(), platform::Date{kStartDate});
  // Show images keep their quality through parsing and archiving, whereas video thumbnails have
  // none from the start.
  ASSERT_TRUE(back->images());
  EXPECT_EQ((*back->images())[0]->imageQuality(), "q");

  // A show built without a parse has no image list, not even an empty one, and archiving must
  // preserve that difference.
  auto bare = std::make_shared<ShowDataModel>();
  auto bareBack = platform::KeyedUnarchiver::unarchivedObjectOfClass<ShowDataModel>(
      *platform::KeyedArchiver::archivedDataWithRootObject(bare), ContentRecordArchive::allowedClasses());
  ASSERT_TRUE(bareBack);
  EXPECT_FALSE(bareBack->images()) << "no list at all when the archive has none";
}

}  // namespace
