/*
 * Finds the resources, info settings and localised texts of the running brand. The shared bundle
 * is built from the brand chosen at that moment, and its constructor loads the info settings once.
 * File and string lookups then walk the same path: the brand folder, then the shared one, each
 * with the languages of localizationSearchOrder(). Names that come from callers pass
 * safeRelative() before they become part of a lookup path. One global mutex guards the brand name;
 * a mutex in each bundle guards its preferred languages and its cache of string tables.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singletons.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

std::mutex gBrandMutex;
std::string gBrand;
// Initialised at program start for its side effect: it registers the hook that forgets the chosen
// brand when the singletons are reset.
const bool gBrandReset = [] {
  Singletons::addResetHook([] {
    std::lock_guard lock(gBrandMutex);
    gBrand.clear();
  });
  return true;
}();

bool isFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A relative path that stays inside the folder it is joined to.
bool safeRelative(const std::string& p, bool allowSlash) {
  // Empty counts as fine because type and directory are optional. Callers that need a real name
  // test for empty themselves.
  if (p.empty()) return true;
  // A path is cut at the first NUL once it is passed on as a C string, so the file opened would
  // differ from the name checked here.
  if (p.find('\0') != std::string::npos || p.front() == '/') return false;
  if (!allowSlash && p.find('/') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    const std::string part = p.substr(start, end - start);
    // Only a whole part of ".." is refused: "a/../b" fails, while "a..b" is an ordinary name.
    if (part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::shared_ptr<Bundle> Bundle::mainBundle() {
  // The brand is read inside the factory, so a later setMainBrand() does not move a bundle that
  // already exists.
  return Singletons::getWith<Bundle>([] {
    const std::string root = Paths::resourcesDirectory();
    return std::make_shared<Bundle>(root + "/" + mainBrand(), root + "/" + kSharedFolder);
  });
}

void Bundle::setMainBrand(const std::string& brand) {
  std::lock_guard lock(gBrandMutex);
  gBrand = brand;
}

std::string Bundle::mainBrand() {
  std::lock_guard lock(gBrandMutex);
  // A brand becomes a folder name, so one holding a slash or equal to ".." is passed over and the
  // environment is tried next.
  if (!gBrand.empty() && safeRelative(gBrand, false)) return gBrand;
  const char* env = std::getenv("ZELVOR_BRAND");
  if (env && *env && safeRelative(env, false)) return env;
  return kDefaultBrand;
}

Bundle::Bundle(std::string path, std::string sharedPath) : path_(std::move(path)), sharedPath_(std::move(sharedPath)) {
  AtomicFile::ReadResult result;
  auto bytes = AtomicFile::read(path_ + "/Info.plist", &result);
  if (!bytes) {
    Log::linef("Bundle: no Info.plist in %s", path_.c_str());
    // info_ keeps its initial empty object here, so the bundle still works and its info lookups
    // come back empty.
    return;
  }
  auto v = PropertyList::read(*bytes);
  if (v && v->is_object()) {
    info_ = std::move(*v);
  } else {
    Log::linef("Bundle: the Info.plist of %s is damaged", path_.c_str());
  }
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) const {
  const Value* v = find(info_, key);
  return v ? *v : Value();
}

std::string Bundle::bundleIdentifier() const { return stringOr(info_, "CFBundleIdentifier"); }

void Bundle::setPreferredLocalizations(std::vector<std::string> languages) {
  std::lock_guard lock(mutex_);
  preferred_ = std::move(languages);
}

std::vector<std::string> Bundle::localizationSearchOrder() const {
  std::vector<std::string> order;
  // Keeps the first position of a repeated language and drops names that could not be a single
  // folder.
  auto addOnce = [&](const std::string& l) {
    if (!l.empty() && safeRelative(l, false) && std::find(order.begin(), order.end(), l) == order.end()) {
      order.push_back(l);
    }
  };
  {
    std::lock_guard lock(mutex_);
    for (const auto& l : preferred_) {
      addOnce(l);
      // The bare language comes right after its regional form: {"es-MX", "fr"} with region "en"
      // gives es-MX, es, fr, en.
      auto dash = l.find_first_of("-_");
      if (dash != std::string::npos) addOnce(l.substr(0, dash));
    }
  }
  std::string region = stringOr(info_, "CFBundleDevelopmentRegion", "en");
  addOnce(region.empty() ? "en" : region);
  return order;
}

std::optional<std::string> Bundle::pathForResourceOfType(const std::string& name, const std::string& type,
                                                         const std::string& directory) const {
  if (name.empty() || !safeRelative(name, false) || !safeRelative(type, false) || !safeRelative(directory, true)) {
    return std::nullopt;
  }
  std::string file = name;
  // The type may be given with or without its dot: "png" and ".png" both add ".png".
  if (!type.empty()) file += (type.front() == '.' ? "" : ".") + type;
  const std::string sub = directory.empty() ? "" : directory + "/";
  const auto langs = localizationSearchOrder();
  // All languages of one root are tried before the next root, so a brand file in the development
  // region wins over a shared file in a preferred language.
  for (const std::string* root : {&path_, &sharedPath_}) {
    if (root->empty()) continue;
    std::string candidate = *root + "/" + sub + file;
    if (isFile(candidate)) return candidate;
    for (const auto& l : langs) {
      candidate = *root + "/" + sub + l + ".lproj/" + file;
      if (isFile(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

// Call with mutex_ held, as this fills tables_. The returned pointer stays valid for the life of
// the bundle, because entries are never removed and a map does not move them on insertion.
const Value* Bundle::table(const std::string& folder, const std::string& lang, const std::string& name) const {
  const std::string path = folder + "/" + lang + ".lproj/" + name + ".json";
  auto it = tables_.find(path);
  if (it == tables_.end()) {
    std::optional<Value> loaded;
    if (auto bytes = AtomicFile::read(path)) {
      auto v = parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      if (v && v->is_object()) {
        loaded = std::move(*v);
      } else {
        Log::linef("Bundle: the string table %s is damaged", path.c_str());
      }
    }
    // A missing or damaged table is stored as nullopt, so its file is read, and its damage logged,
    // only once.
    it = tables_.emplace(path, std::move(loaded)).first;
  }
  return it->second ? &*it->second : nullptr;
}

std::string Bundle::localizedStringForKeyValueTable(const std::string& key, const std::string& value,
                                                    const std::string& tableName) const {
  const std::string name = tableName.empty() ? "Localizable" : tableName;
  if (safeRelative(name, false)) {
    // Must come before the lock below: localizationSearchOrder() takes the same mutex, which is
    // not recursive.
    const auto langs = localizationSearchOrder();
    std::lock_guard lock(mutex_);
    for (const std::string* root : {&path_, &sharedPath_}) {
      if (root->empty()) continue;
      for (const auto& l : langs) {
        const Value* t = table(*root, l, name);
        if (!t) continue;
        // A key that is absent or not text in this table does not end the search; the next
        // language or root may still have it.
        if (const Value* s = find(*t, key); s && s->is_string()) return s->get<std::string>();
      }
    }
  }
  return value.empty() ? key : value;
}

}  // namespace platform
