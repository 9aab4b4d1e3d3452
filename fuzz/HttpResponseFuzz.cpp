// Feeds arbitrary replies to the response readers: each checks the status and the content type, then reads
// the body (bytes, JSON, XML, image).
//
// Input: two bytes of status (taken modulo 600), header lines "Name: value" up to an empty line, then the
// body.

#include "platform/net/HttpResponseSerializer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  platform::HttpUrlResponse response;
  response.statusCode = ((long(data[0]) << 8) | data[1]) % 600;
  response.url = "http://127.0.0.1/fuzz";
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty() || line == "\r") break;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    response.headers[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 1));
  }
  platform::Bytes body(rest.begin(), rest.end());

  static const std::shared_ptr<net::HttpResponseSerializer> readers[] = {
      net::HttpResponseSerializer::serializer(), net::JsonResponseSerializer::serializer(),
      net::XmlParserResponseSerializer::serializer(), net::ImageResponseSerializer::serializer()};
  size_t total = 0;
  for (const auto& reader : readers) {
    std::optional<platform::Error> error;
    bool valid = reader->validateResponseData(response, body, error);
    std::optional<platform::Error> readError;
    auto object = reader->responseObjectForResponseData(response, body, readError);
    // A reply the check refuses never reaches the caller as an object.
    if (!valid && !object.isNil()) __builtin_trap();
    if (readError && !object.isNil()) __builtin_trap();
    if (auto xml = object.xml()) total += xml->parse();
    if (auto image = object.image()) total += image->width;
    total += readError ? readError->userInfo.size() : 0;
  }
  return total == static_cast<size_t>(-1);
}
