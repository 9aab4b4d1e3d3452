#pragma once
// An event-driven XML reader over a complete document held in memory (expat underneath).
//
// The delegate sees the document as a stream of events: start of document, start of an element with its
// attributes, character data, CDATA blocks, end of an element, end of document, or an error. Character data
// that the parser produces in several pieces (around entity references, across buffer boundaries) is joined
// and handed on as one string before the next event. External entities are never fetched.
//
// Documents from outside are bounded: one larger than maxDocumentBytes() is refused before parsing, and
// elements nested deeper than maxDepth() stop the parse with an error (delegates that build a tree from
// the events may recurse once per level).

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <string>

namespace net {

class XmlReader;

inline constexpr const char* kXmlReaderErrorDomain = "NSXMLParserErrorDomain";
// Codes of our own, beside expat's: the delegate aborted, the document nests too deep, it is too large.
inline constexpr long kXmlReaderAbortedError = 512;
inline constexpr long kXmlReaderTooDeepError = 513;
inline constexpr long kXmlReaderTooLargeError = 514;

// Every method is optional; the defaults ignore the event.
class XmlReaderDelegate {
 public:
  using Attributes = std::map<std::string, std::string>;
  virtual ~XmlReaderDelegate() = default;
  virtual void parserDidStartDocument(XmlReader& parser) {}
  // With namespace processing on, elementName is the local name, namespaceURI the element's namespace and
  // qualifiedName the name as written (prefix:local); with it off, elementName is the name as written and
  // the other two are empty.
  virtual void parserDidStartElementNamespaceURIQualifiedNameAttributes(XmlReader& parser,
                                                                        const std::string& elementName,
                                                                        const std::string& namespaceURI,
                                                                        const std::string& qualifiedName,
                                                                        const Attributes& attributes) {}
  virtual void parserFoundCharacters(XmlReader& parser, const std::string& string) {}
  virtual void parserFoundCDATA(XmlReader& parser, const platform::Bytes& cdataBlock) {}
  virtual void parserDidEndElementNamespaceURIQualifiedName(XmlReader& parser, const std::string& elementName,
                                                            const std::string& namespaceURI,
                                                            const std::string& qualifiedName) {}
  virtual void parserDidEndDocument(XmlReader& parser) {}
  virtual void parserParseErrorOccurred(XmlReader& parser, const platform::Error& parseError) {}
};

class XmlReader : public std::enable_shared_from_this<XmlReader> {
 public:
  static std::shared_ptr<XmlReader> initWithData(platform::Bytes data);
  explicit XmlReader(platform::Bytes data);

  std::shared_ptr<XmlReaderDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<XmlReaderDelegate>& delegate) { delegate_ = delegate; }
  bool shouldProcessNamespaces() const { return processNamespaces_; }
  void setShouldProcessNamespaces(bool on) { processNamespaces_ = on; }

  static constexpr std::size_t kDefaultMaxDepth = 256;
  static constexpr std::size_t kDefaultMaxDocumentBytes = 16u << 20;
  std::size_t maxDepth() const { return maxDepth_; }
  void setMaxDepth(std::size_t depth) { maxDepth_ = depth; }
  std::size_t maxDocumentBytes() const { return maxDocumentBytes_; }
  void setMaxDocumentBytes(std::size_t bytes) { maxDocumentBytes_ = bytes; }

  // Reads the whole document, sending events to the delegate. False when the document is not well formed
  // or the delegate aborted; parserError() then tells why. A reader parses once.
  bool parse();
  // From inside a delegate event: stops after the current event, and parse() returns false.
  void abortParsing();
  const std::optional<platform::Error>& parserError() const { return error_; }
  long lineNumber() const { return line_; }
  long columnNumber() const { return column_; }

  const platform::Bytes& data() const { return data_; }

 private:
  struct Impl;
  friend struct Impl;
  platform::Bytes data_;
  std::weak_ptr<XmlReaderDelegate> delegate_;
  bool processNamespaces_ = false;
  std::size_t maxDepth_ = kDefaultMaxDepth;
  std::size_t maxDocumentBytes_ = kDefaultMaxDocumentBytes;
  bool parsed_ = false;
  bool aborted_ = false;
  std::optional<platform::Error> error_;
  long line_ = 0;
  long column_ = 0;
};

}  // namespace net
