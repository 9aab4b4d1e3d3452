/*
 * Works out the build's codes from the screen, the device and the service properties, and uses
 * them to ask for the configuration. The codes are computed together on first use and kept in the
 * singleton registry, so all the static getters read the same set. The configuration address is a
 * template whose version is filled in at each call.
 */
#include "config/ServiceCallDM.h"

#include "config/AppPropertiesFiles.h"
#include "config/AppSettings.h"
#include "config/ValueReading.h"
#include "platform/clients/RMQBrand.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Screen.h"

namespace {
struct Codes {
  std::string platformCode;
  std::optional<std::string> networkCode, version;
  long brand = 0;
  // Stays -1 for an unknown or missing network code. brand alone cannot show that case, since its
  // default 0 is also the value for "004".
  long genericBrand = -1;

  Codes() {
    // Without a main screen the scale is 0, which counts as not retina. A pad with scale 2 gives
    // "002_2", a phone with scale 1 gives "003_1".
    double scale = ui::Screen::mainScreen() ? ui::Screen::mainScreen()->scale() : 0;
    bool retina = scale >= 2;
    bool pad = ui::Device::currentDevice() &&
               ui::Device::currentDevice()->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    if (pad) platformCode = retina ? "002_2" : "002";
    else platformCode = retina ? "003_2" : "003_1";
    const platform::Value& props = AppPropertiesFiles::serviceProperties();
    if (props.is_object()) {
      version = ValueReading::text(platform::find(props, "version"));
      networkCode = ValueReading::text(platform::find(props, "network_code"));
    }
    if (networkCode == "004") {
      genericBrand = 3;
      brand = 0;
    } else if (networkCode == "009") {
      genericBrand = 5;
      brand = 1;
    } else if (networkCode == "008") {
      genericBrand = 4;
      brand = 2;
    }
  }
};

const Codes& codes() { return *platform::Singletons::get<Codes>(); }

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty search text is found at every position, so the loop would never end.
  if (from.empty()) return;
  // The search goes on behind the inserted text, so a replacement that contains the placeholder is
  // not replaced again.
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}
}  // namespace

ServiceCallDM::ServiceCallDM() = default;

std::shared_ptr<ServiceCallDM> ServiceCallDM::init() {
  auto dm = std::make_shared<ServiceCallDM>();
  // Its own delegate: a weak reference to itself, so no cycle.
  dm->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(dm));
  return dm;
}

std::string ServiceCallDM::getPlatformCode() { return codes().platformCode; }
std::optional<std::string> ServiceCallDM::getNetworkCode() { return codes().networkCode; }
std::optional<std::string> ServiceCallDM::getVersion() { return codes().version; }
long ServiceCallDM::getBrand() { return codes().brand; }
long ServiceCallDM::genericBrand() { return codes().genericBrand; }

std::optional<std::string> ServiceCallDM::brandName() {
  auto brand = clients::RMQBrand::brand(genericBrand());
  if (!brand) return std::nullopt;
  return brand->rawValue;
}

std::string ServiceCallDM::configURL() const {
  // A missing address or version becomes empty text, so the result may be empty.
  std::string url = AppSettings::getConfigUrl().value_or("");
  replaceAll(url, "%VERSION%", getVersion().value_or(""));
  return url;
}

std::shared_ptr<ServiceCallDM::ConfigObservable> ServiceCallDM::configObservable() {
  return ConfigObservable::initWithSwiftObservableInDisposeBag(
      configManager_.initializeDeviceIDBrandVersion(configURL(), getPlatformCode(), genericBrand(),
                                                    AppSettings::getAppVersion()),
      disposeBag_);
}
