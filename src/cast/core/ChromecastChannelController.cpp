/*
 * Parses the JSON text arriving on a cast channel into a record of user, device and address, and
 * passes caption changes to a delegate. Each message builds a new record, which channelIP() then
 * reads. The channel's ID comes from the bundle's info dictionary when the controller is
 * constructed.
 */
#include "cast/core/ChromecastChannelController.h"

#include "platform/cast/CastFrame.h"
#include "platform/foundation/Bundle.h"

bool chromecastChannelBool(const platform::Value* v) {
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    if (s.empty()) return false;
    const char c = s[0];
    // Only the first character counts: "true", "Yes" and "10" give true, while "0", "01", "-1" and
    // "on" give false.
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
  }
  return false;
}

namespace {
std::optional<std::string> textAt(const platform::Value& v, const char* path) {
  auto* p = platform::findPath(v, path);
  if (p && p->is_string()) return p->get<std::string>();
  return std::nullopt;
}
}  // namespace

std::shared_ptr<ChromecastChannel> ChromecastChannel::initWithData(const std::optional<platform::Value>& data) {
  auto c = std::make_shared<ChromecastChannel>();
  if (data) c->loadDataModel(*data);
  return c;
}

void ChromecastChannel::loadDataModel(const platform::Value& data) {
  if (!data.is_object()) {
    // JSON that is not an object, such as an array, gives an empty address, the same as an object
    // without one.
    ipAddress = std::string();
    return;
  }
  userId = textAt(data, "geolocation.user.@id");
  deviceId = textAt(data, "geolocation.@device");
  userAllowed = chromecastChannelBool(platform::findPath(data, "geolocation.user.@allowed"));
  ipAddress = textAt(data, "geolocation.user.ip").value_or("");
}

ChromecastChannelController::ChromecastChannelController() : cast::Channel(channelReceiverChromecastID()) {}

std::string ChromecastChannelController::channelReceiverChromecastID() {
  auto v = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("ChromecastChannelId");
  return v.is_string() ? v.get<std::string>() : std::string();
}

std::optional<std::string> ChromecastChannelController::channelIP() const {
  // nullopt before the first message; an empty string means a message came without a usable
  // address.
  if (!channelDataModel_) return std::nullopt;
  return channelDataModel_->ipAddress;
}

void ChromecastChannelController::didReceiveTextMessage(const std::string& text) {
  platform::JsonLimits limits;
  limits.maxDepth = cast::kMaxJsonDepth;
  auto parsed = platform::parseJson(text, limits);
  // Every message replaces the record; one that is not JSON leaves no address at all.
  channelDataModel_ = ChromecastChannel::initWithData(parsed);
  // Without a "captions" key the delegate hears nothing; with the key but no "enabled" it is told
  // false. The new record is already in place by then.
  if (parsed && parsed->is_object() && parsed->contains("captions")) {
    const bool enabled = chromecastChannelBool(platform::findPath(*parsed, "captions.enabled"));
    if (auto d = delegate_.lock()) d->chromecastChannelControllerDidReceiveCCEnabledMessage(*this, enabled);
  }
}
