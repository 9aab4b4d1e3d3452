#pragma once
// The application's resources: the folder of the running brand, its info settings, resource lookup by
// name and type, and localised string tables.
//
// Layout (Paths::resourcesDirectory()):
//   <brand>/Info.plist                    info settings of the brand ("CFBundleIdentifier", "BrandName", ...)
//   <brand>/<file>                        resources of that brand only
//   <brand>/<lang>.lproj/<file>           localised resources and string tables of that brand
//   common/...                            the same layout, for resources every brand shares
// A lookup tries the brand folder before common/, and in each the folder itself before its .lproj
// folders (preferred languages first, then the development region).
//
// String tables are JSON objects of text to text: <lang>.lproj/<Table>.json.
//
// The brand is chosen at launch: setMainBrand(), else $ZELVOR_BRAND, else "zev". Brands: "zev"
// (network code "004"), "zqv" ("009"), "zsp" ("008").

#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Bundle {
 public:
  static constexpr const char* kSharedFolder = "common";
  static constexpr const char* kDefaultBrand = "zev";

  static std::shared_ptr<Bundle> mainBundle();
  // Chooses the brand of mainBundle(); takes effect for the next mainBundle() made (at launch, or after
  // Singletons::resetForTesting(), which also restores the default).
  static void setMainBrand(const std::string& brand);
  static std::string mainBrand();

  // A bundle of the given folder, with an optional shared folder searched after it.
  Bundle(std::string path, std::string sharedPath = {});

  const std::string& bundlePath() const { return path_; }
  // The Info.plist dictionary (empty when missing or unreadable).
  const Value& infoDictionary() const { return info_; }
  // The info value, or null when absent.
  Value objectForInfoDictionaryKey(const std::string& key) const;
  std::string bundleIdentifier() const;

  // The path of "<name>.<type>" (or of "name" when type is empty), or nullopt when no such file exists.
  // Names and folders that could leave the resources folder ("..", absolute paths) find nothing.
  std::optional<std::string> pathForResourceOfType(const std::string& name, const std::string& type,
                                                   const std::string& directory = {}) const;

  // The localised text of key in the table; when absent, value unless it is empty, else key.
  std::string localizedStringForKeyValueTable(const std::string& key, const std::string& value = {},
                                              const std::string& table = "Localizable") const;

  // Languages tried first, e.g. {"es-MX", "en"} ("es-MX" also tries "es"). Default: the development
  // region only ("CFBundleDevelopmentRegion", else "en").
  void setPreferredLocalizations(std::vector<std::string> languages);
  std::vector<std::string> localizationSearchOrder() const;

 private:
  const Value* table(const std::string& folder, const std::string& lang, const std::string& name) const;

  const std::string path_;
  const std::string sharedPath_;
  Value info_ = Value::object();
  mutable std::mutex mutex_;
  std::vector<std::string> preferred_;
  mutable std::map<std::string, std::optional<Value>> tables_;
};

}  // namespace platform
