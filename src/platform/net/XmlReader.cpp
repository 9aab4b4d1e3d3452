/*
 * Turns expat's callbacks into delegate events for a document that is already in memory. parse()
 * puts one Impl on its stack, registers Impl's static functions with expat and hands over the
 * Impl's address as their user data. Character data collects in the Impl and goes out before the
 * next element, CDATA, comment or processing-instruction event. A delegate's abort or too deep a
 * nesting stops expat early, and parse() afterwards works out from the flags which error to
 * record.
 */
#include "platform/net/XmlReader.h"

#include <expat.h>

#include <climits>

namespace net {

namespace {
// U+0001 is not a legal character in an XML 1.0 document, so it cannot occur inside a name or a
// namespace URI and the split stays unambiguous.
constexpr char kNsSeparator = '\x01';
}  // namespace

struct XmlReader::Impl {
  XmlReader& reader;
  // The reader holds its delegate weakly; this strong reference, taken once in parse(), keeps it
  // alive until the parse ends. Null when no delegate is set.
  std::shared_ptr<XmlReaderDelegate> delegate;
  XML_Parser parser = nullptr;
  std::string text;         // character data not yet handed on
  bool inCdata = false;
  std::string cdata;
  // Number of elements currently open; the root element counts as 1.
  std::size_t depth = 0;
  bool tooDeep = false;

  // Sends nothing when no text is waiting, so adjacent tags give no empty text events. The buffer
  // is emptied before the delegate is called.
  void flushText() {
    if (text.empty()) return;
    std::string piece;
    piece.swap(text);
    if (delegate) delegate->parserFoundCharacters(reader, piece);
  }

  // expat gives "uri\1local\1prefix" (or just "local" for names without a namespace) when namespace
  // processing is on, and the name as written otherwise.
  void splitName(const XML_Char* raw, std::string& local, std::string& uri, std::string& qname) const {
    std::string s(raw);
    if (!reader.processNamespaces_) {
      local = s;
      uri.clear();
      qname.clear();
      return;
    }
    // With namespaces on, "urn:radio\1item\1r" becomes uri "urn:radio", local "item" and qname
    // "r:item". An element in a default namespace has no prefix part, so its qname is just the
    // local name.
    auto a = s.find(kNsSeparator);
    if (a == std::string::npos) {
      local = qname = s;
      uri.clear();
      return;
    }
    uri = s.substr(0, a);
    auto b = s.find(kNsSeparator, a + 1);
    local = s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    qname = b == std::string::npos ? local : s.substr(b + 1) + ":" + local;
  }

  // Called after a delegate event, since abortParsing() only sets a flag. XML_FALSE makes the stop
  // final: XML_Parse returns an error status and parse() leaves its loop.
  void stopIfAborted() {
    if (reader.aborted_) XML_StopParser(parser, XML_FALSE);
  }

  static void onStart(void* ud, const XML_Char* name, const XML_Char** atts) {
    auto* self = static_cast<Impl*>(ud);
    if (self->reader.aborted_ || self->tooDeep) return;  // expat may still report events of the same buffer
    // Checked before the delegate hears of the element. With a limit of 256, the 257th nested
    // start raises depth to 257 and stops the parse, so a delegate that recurses per level never
    // goes beyond 256.
    if (++self->depth > self->reader.maxDepth_) {
      self->tooDeep = true;
      XML_StopParser(self->parser, XML_FALSE);
      return;
    }
    self->flushText();
    std::string local, uri, qname;
    self->splitName(name, local, uri, qname);
    XmlReaderDelegate::Attributes attributes;
    // expat passes names and values alternately in one array that ends with a null pointer.
    for (int i = 0; atts[i] && atts[i + 1]; i += 2) {
      std::string alocal, auri, aqname;
      self->splitName(atts[i], alocal, auri, aqname);
      // Keyed by the name as written in both modes: with namespaces off, splitName puts the raw
      // name into alocal and leaves aqname empty.
      attributes[self->reader.processNamespaces_ ? aqname : alocal] = atts[i + 1];
    }
    if (self->delegate)
      self->delegate->parserDidStartElementNamespaceURIQualifiedNameAttributes(self->reader, local, uri, qname,
                                                                              attributes);
    self->stopIfAborted();
  }

  static void onEnd(void* ud, const XML_Char* name) {
    auto* self = static_cast<Impl*>(ud);
    if (self->reader.aborted_ || self->tooDeep) return;  // expat may still report events of the same buffer
    --self->depth;
    self->flushText();
    std::string local, uri, qname;
    self->splitName(name, local, uri, qname);
    if (self->delegate) self->delegate->parserDidEndElementNamespaceURIQualifiedName(self->reader, local, uri, qname);
    self->stopIfAborted();
  }

  // The piece has no terminating zero, so only len tells where it ends. One run of text may arrive
  // over many calls.
  static void onCharacters(void* ud, const XML_Char* s, int len) {
    auto* self = static_cast<Impl*>(ud);
    (self->inCdata ? self->cdata : self->text).append(s, size_t(len));
  }

  static void onCdataStart(void* ud) {
    auto* self = static_cast<Impl*>(ud);
    // Text before the section goes out first, which keeps document order: "a<![CDATA[b]]>c" gives
    // text a, block b, text c.
    self->flushText();
    self->inCdata = true;
    self->cdata.clear();
  }

  static void onCdataEnd(void* ud) {
    auto* self = static_cast<Impl*>(ud);
    if (self->reader.aborted_ || self->tooDeep) return;  // expat may still report events of the same buffer
    self->inCdata = false;
    platform::Bytes block(self->cdata.begin(), self->cdata.end());
    self->cdata.clear();
    if (self->delegate) self->delegate->parserFoundCDATA(self->reader, block);
    self->stopIfAborted();
  }

  // Comments and processing instructions end a run of character data, as in the platform's reader.
  static void onComment(void* ud, const XML_Char*) { static_cast<Impl*>(ud)->flushText(); }
  static void onProcessing(void* ud, const XML_Char*, const XML_Char*) { static_cast<Impl*>(ud)->flushText(); }
};

std::shared_ptr<XmlReader> XmlReader::initWithData(platform::Bytes data) {
  return std::make_shared<XmlReader>(std::move(data));
}

XmlReader::XmlReader(platform::Bytes data) : data_(std::move(data)) {}

// Only sets the flag; the handler that called the delegate stops expat once the delegate has
// returned.
void XmlReader::abortParsing() { aborted_ = true; }

bool XmlReader::parse() {
  // A later call does not read the document again but repeats the first outcome, told from whether
  // an error was recorded.
  if (parsed_) return !error_;
  parsed_ = true;
  Impl impl{*this, delegate_.lock()};
  // Runs before expat or the start-of-document event, so the delegate of an oversized document
  // hears only the error. A document of exactly maxDocumentBytes_ is accepted.
  if (data_.size() > maxDocumentBytes_) {
    error_ = platform::Error::make(kXmlReaderErrorDomain, kXmlReaderTooLargeError, "The document is too large.");
    if (impl.delegate) impl.delegate->parserParseErrorOccurred(*this, *error_);
    return false;
  }
  impl.parser = processNamespaces_ ? XML_ParserCreateNS(nullptr, kNsSeparator) : XML_ParserCreate(nullptr);
  if (!impl.parser) {
    error_ = platform::Error::make(kXmlReaderErrorDomain, 1, "The XML reader could not be created.");
    return false;
  }
  // Without this expat leaves out the prefix, and splitName could not rebuild the qualified name.
  if (processNamespaces_) XML_SetReturnNSTriplet(impl.parser, XML_TRUE);
  XML_SetUserData(impl.parser, &impl);
  XML_SetElementHandler(impl.parser, Impl::onStart, Impl::onEnd);
  XML_SetCharacterDataHandler(impl.parser, Impl::onCharacters);
  XML_SetCdataSectionHandler(impl.parser, Impl::onCdataStart, Impl::onCdataEnd);
  XML_SetCommentHandler(impl.parser, Impl::onComment);
  XML_SetProcessingInstructionHandler(impl.parser, Impl::onProcessing);
  // External entities and DTDs are never loaded: no handler is installed and parameter entities stay off.
  XML_SetParamEntityParsing(impl.parser, XML_PARAM_ENTITY_PARSING_NEVER);

  if (impl.delegate) impl.delegate->parserDidStartDocument(*this);
  // A delegate may abort already in parserDidStartDocument; expat is then not fed at all.
  bool ok = !aborted_;
  if (ok) {
    // expat takes an int length; feed large documents in slices.
    size_t offset = 0;
    const size_t slice = size_t(INT_MAX / 2);
    // The body runs at least once, so an empty document still reaches expat as a final slice of 0
    // bytes and is reported as an error there.
    do {
      size_t n = std::min(slice, data_.size() - offset);
      bool last = offset + n == data_.size();
      auto status = XML_Parse(impl.parser, reinterpret_cast<const char*>(data_.data() + offset), int(n),
                              last ? XML_TRUE : XML_FALSE);
      offset += n;
      if (status != XML_STATUS_OK) {
        ok = false;
        break;
      }
    } while (offset < data_.size());
  }
  // The position has to be read before the parser is freed below.
  line_ = long(XML_GetCurrentLineNumber(impl.parser));
  column_ = long(XML_GetCurrentColumnNumber(impl.parser));
  if (ok) {
    impl.flushText();
    if (impl.delegate) impl.delegate->parserDidEndDocument(*this);
  } else if (impl.tooDeep) {
    error_ = platform::Error::make(kXmlReaderErrorDomain, kXmlReaderTooDeepError, "The document nests too deep.");
    error_->userInfo["NSXMLParserErrorLineNumber"] = line_;
    error_->userInfo["NSXMLParserErrorColumn"] = column_;
    if (impl.delegate) impl.delegate->parserParseErrorOccurred(*this, *error_);
  } else if (aborted_) {
    // The delegate asked for this stop, so it gets no error event; only parserError() carries the
    // reason.
    error_ = platform::Error::make(kXmlReaderErrorDomain, kXmlReaderAbortedError, "The parse was aborted.");
  } else {
    // Reached only when expat itself found the fault. Our own two stops are sorted out above,
    // because expat would report them merely as an aborted parse.
    auto code = XML_GetErrorCode(impl.parser);
    error_ = platform::Error::make(kXmlReaderErrorDomain, long(code), XML_ErrorString(code));
    error_->userInfo["NSXMLParserErrorLineNumber"] = line_;
    error_->userInfo["NSXMLParserErrorColumn"] = column_;
    if (impl.delegate) impl.delegate->parserParseErrorOccurred(*this, *error_);
  }
  XML_ParserFree(impl.parser);
  return ok;
}

}  // namespace net
