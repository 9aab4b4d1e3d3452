/*
 * Checks brand selection, resource lookup and localised strings against real files. The first test
 * reads the resources shipped in the source tree through the main bundle. The others write small
 * brand and shared folders under the test's data directory and open them directly, so they do not
 * touch the main bundle. Preferred languages are set partway through a test to show the same
 * bundle answering differently before and after.
 */
#include "ZelvorSourceDir.h"
#include "platform/foundation/Bundle.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singletons.h"

#include "testing/ZelvorTest.h"

#include <filesystem>

using platform::Bundle;
using platform::Value;

class BundleTest : public ZelvorTest {
 protected:
  // Creates the parent folders first, so tests can name nested paths freely. The ASSERT leaves
  // only this helper on failure; the calling test goes on.
  void put(const std::string& relative, const std::string& content) {
    const std::string path = dataDir() + "/res/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(platform::AtomicFile::write(path, platform::Bytes(content.begin(), content.end())));
  }
  // Returned as a temporary built directly in the caller's variable, which is needed because the
  // mutex inside Bundle makes it neither copyable nor movable.
  Bundle makeBundle() { return Bundle(dataDir() + "/res/zqv", dataDir() + "/res/common"); }
};

TEST_F(BundleTest, EveryShippedBrandHasItsInfoSettings) {
  platform::Paths::setResourcesDirectory(std::string(ZELVOR_SOURCE_DIR) + "/resources");
  struct Case {
    const char* brand;
    const char* identifier;
    const char* name;
  } cases[] = {
      {"zev", "com.zelvor.channel", "Zelvor Channel"},
      {"zqv", "com.zelvor.qv", "Zelvor QV"},
      {"zsp", "com.zelvor.sprig", "Zelvor Sprig"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.brand);
    // The reset has to come first: it drops the bundle of the previous brand and also clears the
    // chosen brand, so the other order would lose the choice made below.
    platform::Singletons::resetForTesting();
    Bundle::setMainBrand(c.brand);
    auto b = Bundle::mainBundle();
    EXPECT_EQ(b->bundleIdentifier(), c.identifier);
    EXPECT_EQ(b->objectForInfoDictionaryKey("BrandName"), c.name);
    EXPECT_TRUE(b->objectForInfoDictionaryKey("CFBundleShortVersionString").is_string());
    EXPECT_TRUE(b->objectForInfoDictionaryKey("CFBundleVersion").is_string());
    EXPECT_TRUE(b->objectForInfoDictionaryKey("NoSuchKey").is_null());
    // The shared error texts are found from every brand.
    EXPECT_NE(b->localizedStringForKeyValueTable("Generic Error", "", "LocalizableErrors"), "Generic Error");
  }
  // The reset restores the default brand.
  platform::Singletons::resetForTesting();
  // Relies on ZELVOR_BRAND not naming another brand, since mainBrand() looks there before using
  // the default.
  EXPECT_EQ(Bundle::mainBrand(), Bundle::kDefaultBrand);
}

TEST_F(BundleTest, ResourcesAreFoundInTheBrandBeforeTheSharedFolder) {
  // No development region is given, so the search order is just "en" and the Spanish picture stays
  // hidden until the languages change.
  put("zqv/Info.plist", *platform::PropertyList::writeXml(Value::object({{"CFBundleIdentifier", "x"}})));
  put("zqv/splash.mp4", "brand");
  put("common/splash.mp4", "shared");
  put("common/congratsVid.mp4", "shared");
  put("common/es.lproj/only-es.png", "es");
  put("common/images/Artwork.png", "art");
  auto b = makeBundle();
  const std::string res = dataDir() + "/res/";
  // The two cases with ".." point at a splash.mp4 that does exist, so their nullopt comes from the
  // name check and not from a missing file.
  struct Case {
    std::string name, type, directory;
    std::optional<std::string> path;
  } cases[] = {
      {"splash", "mp4", "", res + "zqv/splash.mp4"},
      {"splash.mp4", "", "", res + "zqv/splash.mp4"},
      {"congratsVid", "mp4", "", res + "common/congratsVid.mp4"},
      {"Artwork", "png", "images", res + "common/images/Artwork.png"},
      {"only-es", "png", "", std::nullopt},  // not a preferred language
      {"missing", "mp4", "", std::nullopt},
      {"../zqv/splash", "mp4", "", std::nullopt},
      {"splash", "mp4", "../zqv", std::nullopt},
      {"Info", "plist", "/etc", std::nullopt},
      {"", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.pathForResourceOfType(c.name, c.type, c.directory), c.path) << c.name << " " << c.directory;
  }
  // Found through the bare "es" that is added after "es-MX"; there is no es-MX.lproj folder.
  b.setPreferredLocalizations({"es-MX"});
  EXPECT_EQ(b.pathForResourceOfType("only-es", "png"), res + "common/es.lproj/only-es.png");
}

TEST_F(BundleTest, LocalizedStringsFallBackThroughLanguagesTablesAndDefaults) {
  put("zqv/Info.plist", *platform::PropertyList::writeXml(Value::object({{"CFBundleDevelopmentRegion", "en"}})));
  // "Settings" exists in both roots to show that the brand wins, while "Help" exists only in the
  // shared folder.
  put("zqv/en.lproj/Localizable.json", R"({"Settings": "Brand settings"})");
  put("common/en.lproj/Localizable.json", R"({"Settings": "Shared settings", "Help": "Help!"})");
  put("common/es.lproj/Localizable.json", R"({"Help": "¡Ayuda!"})");
  put("common/en.lproj/Broken.json", R"({"unterminated)");
  auto b = makeBundle();
  // "../en.lproj/Localizable" would lead back to the shared table and give "Help!" if it were
  // followed; getting the key "Help" shows that it was refused.
  struct Case {
    const char *key, *value, *table, *expected;
  } cases[] = {
      {"Settings", "", "Localizable", "Brand settings"},
      {"Help", "", "Localizable", "Help!"},
      {"Absent", "Fallback", "Localizable", "Fallback"},
      {"Absent", "", "Localizable", "Absent"},
      {"Help", "", "NoSuchTable", "Help"},
      {"Help", "", "Broken", "Help"},
      {"Help", "", "../en.lproj/Localizable", "Help"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.localizedStringForKeyValueTable(c.key, c.value, c.table), c.expected) << c.key << " " << c.table;
  }
  b.setPreferredLocalizations({"es"});
  // The brand has no Spanish table and its English one lacks "Help", so the search moves on to the
  // shared folder, where Spanish comes first.
  EXPECT_EQ(b.localizedStringForKeyValueTable("Help"), "¡Ayuda!");
  EXPECT_EQ(b.localizedStringForKeyValueTable("Settings"), "Brand settings");  // from the development region
}

TEST_F(BundleTest, MissingOrDamagedInfoGivesAnEmptyDictionary) {
  // Cut off in the middle of the dictionary, so the file exists but does not parse. The bundle
  // below covers the other path, where there is no file at all.
  put("zqv/Info.plist", "<plist><dict><key>a</key>");
  EXPECT_TRUE(makeBundle().infoDictionary().empty());
  Bundle none(dataDir() + "/nowhere");
  EXPECT_TRUE(none.infoDictionary().empty());
  EXPECT_EQ(none.bundleIdentifier(), "");
}
