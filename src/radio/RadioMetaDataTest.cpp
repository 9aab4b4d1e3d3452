// The now-playing reader, the song made from its record, and the playlist reader.

#include "radio/RadioMetaDataModel.h"
#include "radio/RadioMusic.h"
#include "radio/RadioPlaylist.h"
#include "testing/ZelvorTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Runs literal XML documents, song records and playlist texts through the radio readers and
// compares the results with tables of expected values. For the XML part, the fixture's read()
// hands a document to the model, the model reports through its delegate, and the catcher stores
// what it is told. read() then looks for a new entry, so the delegate has to be called before
// parseDataRequestId returns. The song and playlist tests need no fixture and call static
// functions on each table row.
class RecordCatcher : public BaseDataModelDelegate {
 public:
  void onDataReadyResponseRequestId(const net::ResponseObject& data, const std::optional<platform::HttpUrlResponse>&,
                                    ServiceRequestId requestId) override {
    // A failed ASSERT leaves only this callback, before the pointer is dereferenced; nothing is
    // stored then, and read() gives nullopt.
    ASSERT_NE(data.json(), nullptr);
    records.push_back(*data.json());
    ids.push_back(requestId);
  }
  void onRequestFailedWithRequestId(const platform::Error&, ServiceRequestId requestId) override {
    failures.push_back(requestId);
  }
  std::vector<platform::Value> records;
  std::vector<ServiceRequestId> ids;
  std::vector<ServiceRequestId> failures;
};

class RadioMetaDataTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    model = RadioMetaDataModel::init();
    catcher = std::make_shared<RecordCatcher>();
    model->setDelegate(catcher);
  }
  // Reads one document; the record it delivered, or nullopt.
  std::optional<platform::Value> read(const std::string& xml) {
    // The catcher keeps the records of earlier reads, so without this count a document that
    // delivers nothing would seem to give the previous record.
    size_t before = catcher->records.size();
    // The bytes are copied one by one from the string, so the cases with bytes that are not UTF-8
    // reach the parser unchanged.
    model->parseDataRequestId(net::XmlReader::initWithData(platform::Bytes(xml.begin(), xml.end())),
                              RequestId::kRadioMetaData);
    if (catcher->records.size() == before) return std::nullopt;
    return catcher->records.back();
  }
  std::shared_ptr<RadioMetaDataModel> model;
  std::shared_ptr<RecordCatcher> catcher;
};

// attrs is joined straight to the element name and must bring its own leading space; "" gives an
// element without a timestamp.
std::string doc(const std::string& body, const std::string& attrs = R"( timestamp="1780315200")") {
  return "<?xml version=\"1.0\"?><nowplaying-info" + attrs + ">" + body + "</nowplaying-info>";
}
// inner is inserted unescaped, so the caller decides whether it is a CDATA section, plain text or
// nothing.
std::string prop(const std::string& name, const std::string& inner) {
  return "<property name=\"" + name + "\">" + inner + "</property>";
}

TEST_F(RadioMetaDataTest, DocumentsGiveTheirRecords) {
  struct Case {
    const char* what;
    std::string xml;
    platform::Value record;
  };
  // The cases run in order on one model, and records are compared whole, so a left-out key differs
  // from an empty one. The second case expects no artist and no songLength right after a document
  // that had both, which also shows that nothing is carried over.
  const std::vector<Case> cases = {
      {"a whole document",
       doc(prop("cue_time_duration", "<![CDATA[183000]]>") + prop("cue_title", "<![CDATA[Blue & Green]]>") +
           prop("track_artist_name", "<![CDATA[The Kites]]>")),
       {{"startTime", "1780315200"}, {"songLength", "183000"}, {"title", "Blue & Green"}, {"artist", "The Kites"}}},
      {"no timestamp gives the empty text; unknown properties and text outside CDATA are ignored",
       doc(prop("cue_id", "<![CDATA[77]]>") + prop("cue_title", "<![CDATA[Song]]>plain"), ""),
       {{"startTime", ""}, {"title", "Song"}}},
      {"text without CDATA takes nothing from the property before it",
       doc(prop("cue_title", "<![CDATA[First]]>") + prop("track_artist_name", "Plain artist")),
       {{"startTime", "1780315200"}, {"title", "First"}}},
      {"namespaced elements are matched by their local names",
       R"(<n:nowplaying-info xmlns:n="urn:x" timestamp="5"><n:property name="cue_title"><![CDATA[T]]></n:property></n:nowplaying-info>)",
       {{"startTime", "5"}, {"title", "T"}}},
      {"the values read last win",
       doc(prop("cue_title", "<![CDATA[A]]>") + prop("cue_title", "<![CDATA[B]]>")),
       {{"startTime", "1780315200"}, {"title", "B"}}},
  };
  for (const auto& c : cases) {
    auto got = read(c.xml);
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(*got, c.record) << c.what;
  }
  // One id per case: a document delivered twice would add a sixth entry here, while read() would
  // just return the later record.
  EXPECT_EQ(catcher->ids, std::vector<ServiceRequestId>(cases.size(), 16));
}

TEST_F(RadioMetaDataTest, APropertyWithoutCDataTakesNothingFromAnEarlierReply) {
  // Fills both title and artist first, so that a value kept from this reply would show up in the
  // next record.
  ASSERT_TRUE(read(doc(prop("cue_title", "<![CDATA[Earlier]]>") + prop("track_artist_name", "<![CDATA[Earlier artist]]>"))));
  auto got = read(doc(prop("cue_title", "") + prop("track_artist_name", "Nobody")));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, (platform::Value{{"startTime", "1780315200"}}));
}

TEST_F(RadioMetaDataTest, ADocumentThatIsNotWellFormedDeliversNothingAndSaysSo) {
  // The title is complete but the elements are never closed: values already read must not go out
  // before the document's end.
  EXPECT_FALSE(read("<nowplaying-info timestamp=\"1\"><property name=\"cue_title\"><![CDATA[x]]>"));
  EXPECT_FALSE(read("not xml at all"));
  EXPECT_FALSE(read("<nowplaying-info\xff timestamp=\"1\"/>")) << "a stray byte that breaks the markup itself";
  EXPECT_EQ(catcher->failures, std::vector<ServiceRequestId>(3, 16)) << "each one is told, so the loop goes on";
}

// Bytes that are not UTF-8 read as U+FFFD; the rest of the document still gives its song.
TEST_F(RadioMetaDataTest, BytesThatAreNotUtf8ReadAsReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::string xml;
    platform::Value record;
  };
  // A cut or overlong sequence gives one U+FFFD for each byte: \xe2\x82 becomes two, and so does
  // \xc0\xaf. The literal is split before "B" because B is a hex digit and would otherwise join
  // the \xaf escape. In the ISO-8859-1 document the byte \xe9 is a valid character and becomes the
  // UTF-8 pair \xC3\xA9.
  const std::vector<Case> cases = {
      {"a byte of another encoding in the title",
       doc(prop("cue_title", "<![CDATA[Caf\xe9 Song]]>") + prop("track_artist_name", "<![CDATA[The Kites]]>")),
       {{"startTime", "1780315200"}, {"title", "Caf" + fffd + " Song"}, {"artist", "The Kites"}}},
      {"bytes that begin no character",
       doc(prop("cue_title", "<![CDATA[\xff\xfe]]>")), {{"startTime", "1780315200"}, {"title", fffd + fffd}}},
      {"a character cut short and an overlong form",
       doc(prop("cue_title", "<![CDATA[A\xe2\x82]]>") + prop("track_artist_name", "<![CDATA[\xc0\xaf" "B]]>")),
       {{"startTime", "1780315200"}, {"title", "A" + fffd + fffd}, {"artist", fffd + fffd + "B"}}},
      {"a document that names its encoding is read in it",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><nowplaying-info timestamp=\"7\">" +
           prop("cue_title", "<![CDATA[Caf\xe9]]>") + "</nowplaying-info>",
       {{"startTime", "7"}, {"title", "Caf\xC3\xA9"}}},
  };
  for (const auto& c : cases) {
    auto got = read(c.xml);
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(*got, c.record) << c.what;
  }
  // Replaced bytes count as a successful read, so no failure may be reported beside the record.
  EXPECT_TRUE(catcher->failures.empty());
}

TEST(RadioMusicTest, RecordsBecomeSongs) {
  struct Case {
    platform::Value record;
    std::optional<std::string> title, artist;
    std::string duration;
    double start;
  };
  // Durations go from milliseconds to whole seconds: "999" gives "0" and "-1500" gives "-1".
  // "12abc" is read as 12 and also ends as "0", while " 42x" as a start time stays 42. Missing
  // titles and artists stay nullopt instead of becoming empty texts.
  const std::vector<Case> cases = {
      {{{"startTime", "1780315200"}, {"songLength", "183000"}, {"title", "T"}, {"artist", "A"}}, "T", "A", "183",
       1780315200},
      {{{"songLength", "999"}}, std::nullopt, std::nullopt, "0", 0},
      {{{"songLength", "-1500"}, {"startTime", ""}}, std::nullopt, std::nullopt, "-1", 0},
      {{{"songLength", "12abc"}, {"startTime", " 42x"}}, std::nullopt, std::nullopt, "0", 42},
      {{{"songLength", "abc"}, {"startTime", "-10"}}, std::nullopt, std::nullopt, "0", -10},
      {{{"songLength", "99999999999999999999999"}}, std::nullopt, std::nullopt, "0", 0},
      {platform::Value::object(), std::nullopt, std::nullopt, "0", 0},
  };
  for (const auto& c : cases) {
    auto m = RadioMusic::initWithMusicInfo(c.record);
    EXPECT_EQ(m->title(), c.title) << c.record.dump();
    EXPECT_EQ(m->artist(), c.artist) << c.record.dump();
    EXPECT_EQ(m->duration(), c.duration) << c.record.dump();
    // Exact comparison of doubles is fine here, since whole numbers of this size have an exact
    // double.
    EXPECT_EQ(m->start().secondsSince1970, c.start) << c.record.dump();
  }
}

TEST(RadioPlaylistTest, TheSecondLineNamesTheStream) {
  struct Case {
    std::string text;
    std::optional<std::string> url;
  };
  // The second line counts with or without "File1=", but must hold an absolute http or https
  // address. The \xff row has a good second line and still gives nothing, because of the bad byte
  // in the first.
  const std::vector<Case> cases = {
      {"[playlist]\r\nFile1=http://radio.test/live.mp3\r\nTitle1=Radio\r\n", "http://radio.test/live.mp3"},
      {"#header\r\nhttps://radio.test/a.aac", "https://radio.test/a.aac"},
      {"[playlist]\r\nFile1=http://radio.test/x?a=b\r\n", "http://radio.test/x?a=b"},  // the address keeps its query
      {"[playlist]\r\n", std::nullopt},
      {"[playlist]", std::nullopt},
      {"", std::nullopt},
      {"[playlist]\nFile1=http://radio.test/live.mp3\n", std::nullopt},  // lines end in CR LF only
      {"[playlist]\r\nnot a url\r\n", std::nullopt},
      {"[playlist]\r\nFile1=file:///etc/passwd\r\n", std::nullopt},
      {"[playlist]\r\nFile1=rtsp://radio.test/live\r\n", std::nullopt},
      {"[playlist]\r\nFile1=/relative/live.mp3\r\n", std::nullopt},
      {"[play\xfflist]\r\nFile1=http://radio.test/live.mp3\r\n", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RadioPlaylist::streamUrlFromData(platform::Bytes(c.text.begin(), c.text.end())), c.url) << c.text;
}

}  // namespace
