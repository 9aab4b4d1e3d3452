// Feeds arbitrary bytes to the XML reader, with and without namespace processing, through a delegate that
// touches every event's data.

#include "platform/net/XmlReader.h"

#include <cstddef>
#include <cstdint>

namespace {

// Adds up the length of each string and buffer it is handed, so that a bad size or a dangling
// reference has a chance to show while the event is being delivered.
struct Sink : net::XmlReaderDelegate {
  size_t total = 0;
  void parserDidStartElementNamespaceURIQualifiedNameAttributes(net::XmlReader&, const std::string& name,
                                                                const std::string& uri, const std::string& qname,
                                                                const Attributes& attributes) override {
    total += name.size() + uri.size() + qname.size();
    for (auto& [k, v] : attributes) total += k.size() + v.size();
  }
  void parserFoundCharacters(net::XmlReader&, const std::string& s) override { total += s.size(); }
  void parserFoundCDATA(net::XmlReader&, const platform::Bytes& b) override { total += b.size(); }
  void parserDidEndElementNamespaceURIQualifiedName(net::XmlReader&, const std::string& name, const std::string&,
                                                    const std::string&) override {
    total += name.size();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each input is parsed twice, with a new reader and a new sink each time, so nothing left by the
  // first pass can affect the second.
  for (bool namespaces : {false, true}) {
    auto reader = net::XmlReader::initWithData(platform::Bytes(data, data + size));
    auto sink = std::make_shared<Sink>();
    // The delegate and the namespace flag are set before parse(), which delivers the events; the
    // local sink pointer keeps the delegate alive until parsing ends.
    reader->setDelegate(sink);
    reader->setShouldProcessNamespaces(namespaces);
    reader->parse();
  }
  return 0;
}
