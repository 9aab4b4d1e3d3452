// Feeds arbitrary bytes to the anonymous-token reply reader of the personalisation service (through the
// JSON response reader, as the reply arrives) and to the token check on its own.

#include "config/ProfileDataModel.h"
#include "shell/StringUtility.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

struct Recorder : ProfileDataModelDelegate {
  size_t total = 0;
  void profileDataModelDidReturnJWTToken(ProfileDataModel&, const std::string& token) override {
    // Only a token that passes the check is handed on.
    if (!StringUtility::isValidJWTToken(token)) __builtin_trap();
    total += token.size();
  }
  void profileDataModelDidReturnInvalidJWTTokenFromURLStatusCode(ProfileDataModel&, const platform::Value& value,
                                                                 const std::string& url, long status) override {
    total += url.size() + size_t(status);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t total = StringUtility::isValidJWTToken(text);

  static auto recorder = std::make_shared<Recorder>();
  static auto model = [] {
    auto m = ProfileDataModel::init();
    m->setProfileDelegate(recorder);
    return m;
  }();
  platform::HttpUrlResponse response;
  response.statusCode = 200;
  response.url = "http://127.0.0.1/profile/anonymous";
  response.headers["Content-Type"] = "application/json";
  std::optional<platform::Error> error;
  auto object = net::JsonResponseSerializer::serializer()->responseObjectForResponseData(
      response, platform::Bytes(data, data + size), error);
  model->parseDataResponseRequestId(object, response, RequestId::kAnonymousToken);
  return (total + recorder->total) == static_cast<size_t>(-1);
}
