/*
 * Checks which events the reader delivers, in what order, and how it ends on bad or oversized
 * input. Recorder turns each event into a short string, so a parse can be compared with an
 * expected list. The parse() helper covers the plain cases; tests that need an abort, a limit or
 * the error object set up their own reader. Documents that must fail are mostly built in loops, as
 * their size or nesting is the point.
 */
#include "platform/net/XmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

platform::Bytes bytes(const std::string& s) { return platform::Bytes(s.begin(), s.end()); }

// Writes every event as one line, so a whole parse compares as a list.
struct Recorder : net::XmlReaderDelegate {
  std::vector<std::string> events;
  std::string abortAtElement;
  void parserDidStartDocument(net::XmlReader&) override { events.push_back("doc"); }
  // Gives "<name|uri|qname" followed by " key=value" for each attribute. Attributes is a sorted
  // map, so they appear in key order and not in document order.
  void parserDidStartElementNamespaceURIQualifiedNameAttributes(net::XmlReader& p, const std::string& name,
                                                                const std::string& uri, const std::string& qname,
                                                                const Attributes& attributes) override {
    std::string e = "<" + name + "|" + uri + "|" + qname;
    for (auto& [k, v] : attributes) e += " " + k + "=" + v;
    events.push_back(e);
    // The event is recorded before the abort, so the start of the aborting element is still in the
    // list.
    if (name == abortAtElement) p.abortParsing();
  }
  void parserFoundCharacters(net::XmlReader&, const std::string& s) override { events.push_back("'" + s + "'"); }
  void parserFoundCDATA(net::XmlReader&, const platform::Bytes& b) override {
    events.push_back("cdata:" + std::string(b.begin(), b.end()));
  }
  void parserDidEndElementNamespaceURIQualifiedName(net::XmlReader&, const std::string& name, const std::string&,
                                                    const std::string&) override {
    events.push_back(">" + name);
  }
  void parserDidEndDocument(net::XmlReader&) override { events.push_back("end"); }
  void parserParseErrorOccurred(net::XmlReader&, const platform::Error& e) override {
    events.push_back("error");
  }
};

std::vector<std::string> parse(const std::string& xml, bool namespaces = false, bool* ok = nullptr) {
  auto reader = net::XmlReader::initWithData(bytes(xml));
  // The reader keeps only a weak reference, so this local is what keeps the recorder alive through
  // the parse.
  auto rec = std::make_shared<Recorder>();
  reader->setDelegate(rec);
  reader->setShouldProcessNamespaces(namespaces);
  bool result = reader->parse();
  if (ok) *ok = result;
  return rec->events;
}

using Events = std::vector<std::string>;

// In the expected string, \xC3\xA9 is the UTF-8 form of &#233;. A child element or a comment
// flushes the waiting text, which is why y and z come as two events.
TEST(XmlReaderTest, JoinsCharacterDataThatArrivesInPieces) {
  // Entity and character references make expat deliver the text in several callbacks.
  EXPECT_EQ(parse("<a>Tom &amp; Jerry &#233;t&lt;&gt;&quot;</a>"),
            (Events{"doc", "<a||", "'Tom & Jerry \xC3\xA9t<>\"'", ">a", "end"}));
  // Text on both sides of a child element stays two runs; a comment also ends a run.
  EXPECT_EQ(parse("<a>x<b/>y<!-- c -->z</a>"),
            (Events{"doc", "<a||", "'x'", "<b||", ">b", "'y'", "'z'", ">a", "end"}));
}

// Each of the 5000 lines holds an entity reference, which breaks the text into thousands of
// callbacks, yet the delegate must get a single string.
TEST(XmlReaderTest, JoinsALongTextRun) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + " &amp;\n";
  std::string expected;
  for (int i = 0; i < 5000; ++i) expected += "line " + std::to_string(i) + " &\n";
  EXPECT_EQ(parse("<a>" + text + "</a>"), (Events{"doc", "<a||", "'" + expected + "'", ">a", "end"}));
}

// No empty text events may appear around the block, as the flush before it finds nothing waiting.
TEST(XmlReaderTest, HandsCdataAsOneBlock) {
  EXPECT_EQ(parse("<song><title><![CDATA[Rock & <Roll>]]></title></song>"),
            (Events{"doc", "<song||", "<title||", "cdata:Rock & <Roll>", ">title", ">song", "end"}));
}

TEST(XmlReaderTest, NamespacesAndAttributes) {
  const std::string xml = R"(<r:feed xmlns:r="urn:radio" v="1"><r:item id="7" r:kind="x"/></r:feed>)";
  // The xmlns:r declaration is used up by the namespace processing and is not listed among the
  // attributes.
  EXPECT_EQ(parse(xml, /*namespaces=*/true),
            (Events{"doc", "<feed|urn:radio|r:feed v=1", "<item|urn:radio|r:item id=7 r:kind=x", ">item", ">feed",
                    "end"}));
  // Now xmlns:r is an ordinary attribute, listed after v by key order, and the uri and qname
  // fields stay empty.
  EXPECT_EQ(parse(xml, /*namespaces=*/false),
            (Events{"doc", "<r:feed|| v=1 xmlns:r=urn:radio", "<r:item|| id=7 r:kind=x", ">r:item", ">r:feed",
                    "end"}));
}

TEST(XmlReaderTest, ReportsMalformedDocuments) {
  // In order: no content, an unclosed element, a mismatched end tag, an undefined entity, text
  // without a root, and a second root.
  for (std::string xml : {"", "<a>", "<a></b>", "<a>&unknown;</a>", "not xml", "<a/><b/>"}) {
    bool ok = true;
    auto events = parse(xml, false, &ok);
    EXPECT_FALSE(ok) << xml;
    // Must be an ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "error") << xml;
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 0) << xml;
  }
  // The end tag </a> meets the open <b> on the second line, so the reported line is 2. No delegate
  // is set; the error is read from the reader alone.
  auto reader = net::XmlReader::initWithData(bytes("<a>\n<b></a>"));
  EXPECT_FALSE(reader->parse());
  ASSERT_TRUE(reader->parserError());
  EXPECT_EQ(reader->parserError()->domain, net::kXmlReaderErrorDomain);
  EXPECT_EQ(reader->lineNumber(), 2);
}

TEST(XmlReaderTest, EntityExpansionBombIsRefused) {
  std::string xml = "<!DOCTYPE b [<!ENTITY a \"aaaaaaaaaa\">";
  std::string prev = "a";
  // Each entity refers ten times to the one before. a has 10 characters, e0 expands to 100, and
  // e8, the last, to 10^10. The source stays far below the reader's size limit, which counts
  // source bytes, so the refusal has to come from expat during expansion.
  for (int i = 0; i < 9; ++i) {
    std::string name = "e" + std::to_string(i);
    xml += "<!ENTITY " + name + " \"";
    for (int k = 0; k < 10; ++k) xml += "&" + prev + ";";
    xml += "\">";
    prev = name;
  }
  xml += "]><b>&" + prev + ";</b>";
  bool ok = true;
  parse(xml, false, &ok);
  EXPECT_FALSE(ok);
}

TEST(XmlReaderTest, DelegateCanAbort) {
  auto reader = net::XmlReader::initWithData(bytes("<a><b/><c/></a>"));
  auto rec = std::make_shared<Recorder>();
  rec->abortAtElement = "b";
  reader->setDelegate(rec);
  EXPECT_FALSE(reader->parse());
  // <b/> also has an end, but onEnd returns once the abort flag is set, so there is no ">b" and
  // <c/> never shows. An abort sends no "error" event either; the next line finds it in
  // parserError().
  EXPECT_EQ(rec->events, (Events{"doc", "<a||", "<b||"}));
  EXPECT_TRUE(reader->parserError());
}

// Every event must cope with a null delegate.
TEST(XmlReaderTest, ParsesWithoutDelegate) {
  auto reader = net::XmlReader::initWithData(bytes("<a>text</a>"));
  EXPECT_TRUE(reader->parse());
  EXPECT_FALSE(reader->parserError());
}

// Documents from outside are bounded in nesting and in size; past either bound the parse stops with an
// error and the delegate hears no element beyond the bound.
TEST(XmlReaderTest, NestingAndSizeBeyondTheLimitsStopTheParse) {
  auto repeat = [](const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::size_t limit = net::XmlReader::kDefaultMaxDepth;
  struct Case {
    const char* what;
    std::string xml;
    long error;  // 0: parses
  };
  // The limit is inclusive: 256 nested elements parse and 257 do not. The siblings case opens over
  // 10,000 elements but is never more than 3 deep, since each end tag lowers the count again.
  const Case cases[] = {
      {"10,000 nested elements", repeat("<a>", 10000) + repeat("</a>", 10000), net::kXmlReaderTooDeepError},
      {"100,000 elements opened, never closed", repeat("<a>", 100000), net::kXmlReaderTooDeepError},
      {"one past the limit", repeat("<a x='1'>", limit + 1) + repeat("</a>", limit + 1), net::kXmlReaderTooDeepError},
      {"exactly at the limit", repeat("<a>", limit) + repeat("</a>", limit), 0},
      {"many siblings are not depth", "<r>" + repeat("<a><b/></a>", 5000) + "</r>", 0},
      {"tags inside CDATA are text", "<r><![CDATA[" + repeat("<a>", 10000) + "]]></r>", 0},
  };
  for (const auto& c : cases) {
    auto reader = net::XmlReader::initWithData(bytes(c.xml));
    auto rec = std::make_shared<Recorder>();
    reader->setDelegate(rec);
    bool ok = reader->parse();
    EXPECT_EQ(ok, c.error == 0) << c.what;
    // A document that parses has no error to look at; the checks below are for refused ones.
    if (c.error == 0) continue;
    ASSERT_TRUE(reader->parserError()) << c.what;
    EXPECT_EQ(reader->parserError()->code, c.error) << c.what;
    EXPECT_EQ(reader->parserError()->domain, net::kXmlReaderErrorDomain);
    long starts = 0;
    // rfind with position 0 matches only at the beginning, and in Recorder's output only element
    // starts begin with "<". Each match adds 1.
    for (const auto& e : rec->events) starts += e.rfind("<", 0) == 0;
    // The element that breaks the limit is refused before the delegate is told, so at most 256
    // starts are recorded.
    EXPECT_LE(starts, long(limit)) << c.what;
    EXPECT_EQ(rec->events.back(), "error") << c.what;
  }

  // The document is 3 + 2000 + 4 = 2007 bytes, above the limit of 1000 set on the next line.
  auto big = net::XmlReader::initWithData(bytes("<r>" + std::string(2000, 'x') + "</r>"));
  big->setMaxDocumentBytes(1000);
  auto rec = std::make_shared<Recorder>();
  big->setDelegate(rec);
  EXPECT_FALSE(big->parse());
  ASSERT_TRUE(big->parserError());
  EXPECT_EQ(big->parserError()->code, net::kXmlReaderTooLargeError);
  // Not even "doc" is recorded, as the size is checked before the start-of-document event.
  EXPECT_EQ(rec->events, (Events{"error"}));
}

}  // namespace
