// The shared device record in the shared keychain group: creation, ids that survive a restart, the
// application's own data with its size limit, and the cleaning of uninstalled siblings; and the
// development mode that keeps the record on a named pasteboard.
#include "config/VOSKA.h"
#include "platform/clients/DeviceIdentifier.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "testing/ZelvorTest.h"

namespace {

using platform::Value;

// Runs against the real holder, with the keychain item and the pasteboard also read directly, so
// that a test can compare what the holder says with what is stored.
class VOSKATest : public ZelvorTest {
 protected:
  // The scheme has to be installed before a test first asks for the shared instance, which throws
  // without it.
  void SetUp() override {
    ZelvorTest::SetUp();
    installOwnScheme();
  }
  // The set handed over replaces the installed one, so the own scheme is added to whatever
  // siblings a test names.
  static void installOwnScheme(std::set<std::string> others = {}) {
    others.insert(VOSKA::createURLScheme("com_zelvor_channel"));
    ui::Application::sharedApplication()->setInstalledURLSchemes(others);
  }
  // The process ends and the application starts again, in development mode when asked.
  static void restart(bool devMode) {
    platform::Singletons::resetForTesting();
    installOwnScheme();
    // The mode must be chosen before the first sharedInstance() after the reset; asked for later,
    // it has no effect.
    if (devMode) VOSKA::enableDevMode();
  }
  // Reads the stored bytes without going through VOSKA; nullopt when there is no item.
  static std::optional<platform::Bytes> keychainItem() {
    return VOSKAKeychain::initWithServiceWithGroup("ZELVOR_VOSKA", "com.zelvor.voska")->find("VOSKA");
  }
  static std::optional<Value> pasteboardRecord() {
    // Passing false keeps the look-up from creating the board, so a test can also prove that there
    // is none. A missing board, missing data and bytes that do not unarchive all give nullopt.
    auto board = ui::Pasteboard::pasteboardWithNameCreate(VOSKA::kPasteboardName, false);
    auto data = board ? board->dataForPasteboardType(VOSKA::kPasteboardType) : std::nullopt;
    return data ? platform::KeyedUnarchiver::unarchivedValue(*data) : std::nullopt;
  }
};

// Sets up one item of each class in the application's own group, one in the shared group and one
// in a foreign group, then expects the reset to take the first five only.
TEST_F(VOSKATest, KeychainResetRemovesOnlyTheApplicationsOwnItems) {
  using platform::SecItemClass;
  using platform::SecureItemAttributes;
  auto store = platform::SecureStore::defaultStore();
  // The account is "k" throughout; class, service and group tell the items apart.
  auto item = [](SecItemClass c, std::string service, std::optional<std::string> group) {
    SecureItemAttributes a;
    a.itemClass = c;
    a.service = std::move(service);
    a.account = SecureItemAttributes::bytes("k");
    a.accessGroup = std::move(group);
    return a;
  };
  // Taken from the store, as the deletion itself does, so the test does not depend on a particular
  // group name.
  const std::string own = store->defaultAccessGroup();
  const auto ownItems = {item(SecItemClass::GenericPassword, "a", own), item(SecItemClass::InternetPassword, "b", own),
                         item(SecItemClass::Certificate, "c", own), item(SecItemClass::Key, "d", own),
                         item(SecItemClass::Identity, "e", own)};
  for (const auto& a : ownItems) ASSERT_EQ(store->add(a, {1}), platform::kSecSuccess);
  // The record our family of applications shares, and another application's own group.
  auto shared = VOSKAKeychain::initWithServiceWithGroup("ZELVOR_VOSKA", "com.zelvor.voska");
  ASSERT_TRUE(shared->insert("VOSKA", {2}));
  // Same class, service and account as the first own item, so only the group can save it from the
  // deletion.
  const auto foreign = item(SecItemClass::GenericPassword, "a", "OTHERSEED.com.other.app");
  ASSERT_EQ(store->add(foreign, {3}), platform::kSecSuccess);

  shared->resetKeychain();

  // Own, shared and foreign items hold the bytes 1, 2 and 3, so a value read back also shows which
  // item it came from.
  platform::Bytes data;
  for (const auto& a : ownItems) EXPECT_EQ(store->copyMatchingData(a, &data), platform::kSecItemNotFound);
  EXPECT_EQ(shared->find("VOSKA"), platform::Bytes{2});
  ASSERT_EQ(store->copyMatchingData(foreign, &data), platform::kSecSuccess);
  EXPECT_EQ(data, platform::Bytes{3});
  shared->resetKeychain();  // nothing left of its own: no harm
  EXPECT_EQ(shared->find("VOSKA"), platform::Bytes{2});
}

// The fixed results pin the namespace and the text form that is hashed. The version shows as the 5
// that opens the third group, as in 57DE. A change here would give existing devices a new
// identifier.
TEST_F(VOSKATest, DeviceIdentifierIsDerivedFromTheSecondId) {
  // Name-based UUIDs (version 5) in our namespace, as any RFC 4122 implementation computes them.
  EXPECT_EQ(clients::did("9F3A0B9E-1C2D-4E5F-8A7B-6C5D4E3F2A1B"), "6EE3A1A3-D3A8-57DE-BC6E-4D928CF39B7B");
  EXPECT_EQ(clients::did(""), "D20DB284-2496-5001-8742-2D078C9A1E83");
  auto v = VOSKA::sharedInstance();
  std::string id = v->dvoska();
  EXPECT_EQ(id, clients::did(v->voskad()));
  EXPECT_NE(id, v->voskad());
  // The record holds two ids; this catches a derivation from the wrong one.
  EXPECT_NE(id, clients::did(v->voskau()));
  restart(false);
  EXPECT_EQ(VOSKA::sharedInstance()->dvoska(), id) << "the record, and so the identifier, survives a restart";
}

// The expected texts show the rule: the "com" and "org" parts and the underscores go, the rest is
// put in lower case after "voska". So "org_com_X_Y" leaves "xy".
TEST_F(VOSKATest, UrlSchemesOfApplicationIds) {
  EXPECT_EQ(VOSKA::createURLScheme("com_brand_app"), "voskabrandapp");
  EXPECT_EQ(VOSKA::createURLScheme("com_zelvor_channel"), "voskazelvorchannel");
  EXPECT_EQ(VOSKA::createURLScheme("org_com_X_Y"), "voskaxy");
}

TEST_F(VOSKATest, RecordIsCreatedOnceAndItsIdsSurviveARestart) {
  auto v = VOSKA::sharedInstance();
  EXPECT_EQ(v->appID(), "com_zelvor_channel");
  // A UUID's text has 32 hex digits and 4 hyphens.
  EXPECT_EQ(v->voskau().size(), 36u);
  EXPECT_NE(v->voskau(), v->voskad());
  // Comparing the id with its own upper-case form proves it has no lower-case letter. The cast to
  // unsigned char is needed because toupper is undefined for negative values.
  EXPECT_EQ(v->voskau(), [&] {
    std::string s = v->voskau();
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }());
  auto record = v->getVOSKAAsDictionary();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ((*record)["apps"]["com_zelvor_channel"]["url_scheme"], "voskazelvorchannel");
  std::string u = v->voskau(), d = v->voskad();

  // With the singletons gone, the next holder can only get the same ids from the stored record.
  platform::Singletons::resetForTesting();
  installOwnScheme();
  auto again = VOSKA::sharedInstance();
  EXPECT_EQ(again->voskau(), u);
  EXPECT_EQ(again->voskad(), d);
  // The application's own entry is reused, not added a second time.
  EXPECT_EQ(again->appGroupInfo().size(), 1u);
  EXPECT_EQ(VOSKA::version(), "1.1.0");
}

TEST_F(VOSKATest, OwnDataIsKeptWithinItsLimit) {
  auto v = VOSKA::sharedInstance();
  EXPECT_FALSE(v->appData().has_value());
  ASSERT_TRUE(v->setAppDataError(Value{{"k", "v"}}));
  EXPECT_EQ(v->appData(), (Value{{"k", "v"}}));
  platform::Error error;
  // The 6000 characters alone exceed the 4096 bytes allowed for an entry, whatever the keys around
  // them take.
  EXPECT_FALSE(v->setAppDataError(Value{{"big", std::string(6000, 'x')}}, &error));
  EXPECT_EQ(error.domain, VOSKA::kErrorDomain);
  EXPECT_EQ(v->appData(), (Value{{"k", "v"}})) << "a refused write changes nothing";
  EXPECT_TRUE(v->removeAppData());
  EXPECT_FALSE(v->appData().has_value());
}

// The limit is on the stored entry's bytes: one byte over is already too much.
TEST_F(VOSKATest, OwnDataLimitIsCountedInBytes) {
  auto v = VOSKA::sharedInstance();
  // The entry as it is stored for data holding a text of n bytes (the time is the clock's, fixed in tests).
  auto entryBytes = [&](size_t n) {
    // Has to carry the same keys and kinds of value as the entry the holder writes, since the
    // measured overhead depends on them.
    Value entry{{"appData", {{"pad", std::string(n, 'x')}}},
                {"last_accessed", platform::Date::now().secondsSince1970},
                {"url_scheme", VOSKA::createURLScheme(v->appID())}};
    return platform::PropertyList::writeBinary(entry).value().size();
  };
  // Past a few hundred bytes each byte of text adds one byte to the entry.
  const size_t overhead = entryBytes(1000) - 1000;
  // The border lies between 4096, still kept, and 4097, refused; the larger sizes check that
  // nothing further up is let through again.
  struct Case {
    size_t bytes;
    bool kept;
  } cases[] = {{4000, true}, {4096, true}, {4097, false}, {4500, false}, {5119, false}, {5120, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // With an overhead of 100, for example, an entry of 4096 bytes would need a text of 3996. The
    // assertion below stops the case if the sum does not come out exactly.
    size_t n = c.bytes - overhead;
    ASSERT_EQ(entryBytes(n), c.bytes);
    Value data{{"pad", std::string(n, 'x')}};
    EXPECT_EQ(v->setAppDataError(data), c.kept);
    // The cases share one holder and differ in length, so a refused text cannot equal what an
    // earlier case left behind.
    if (c.kept) EXPECT_EQ(v->appData(), data);
    else EXPECT_NE(v->appData(), data);
  }
}

TEST_F(VOSKATest, SiblingsWhoseSchemeNoLongerOpensAreDropped) {
  installOwnScheme({"voskasibling"});
  auto v = VOSKA::sharedInstance();
  auto record = *v->getVOSKAAsDictionary();
  // Two foreign entries that differ in whether their scheme is installed. The changed record is
  // written straight to the keychain, past the holder, as another application would do it.
  record["apps"]["com_sibling"] = Value{{"last_accessed", 1.0}, {"url_scheme", "voskasibling"}};
  record["apps"]["com_gone"] = Value{{"last_accessed", 2.0}, {"url_scheme", "voskagone"}};
  VOSKAKeychain::initWithServiceWithGroup("ZELVOR_VOSKA", "com.zelvor.voska")
      ->insert("VOSKA", *platform::KeyedArchiver::archivedDataWithRootValue(record));

  // Done by hand because restart() installs the own scheme alone, and the sibling would then be
  // dropped as well.
  platform::Singletons::resetForTesting();
  installOwnScheme({"voskasibling"});
  auto again = VOSKA::sharedInstance();
  auto apps = (*again->getVOSKAAsDictionary())["apps"];
  EXPECT_TRUE(apps.contains("com_sibling"));
  EXPECT_FALSE(apps.contains("com_gone"));
  // The own entry and the sibling that still opens.
  EXPECT_EQ(again->appGroupInfo().size(), 2u);
}

// A field of the wrong kind must neither throw nor spoil its neighbours: here "voska_u" is a
// number and reads as empty, while "voska_d" beside it still reads "D".
TEST_F(VOSKATest, RecordFieldsOfOtherKindsWrittenByOtherApplicationsAreReadAsAbsent) {
  // Each case: the record another application of the group left, with our own entry in it.
  const std::vector<Value> entries = {
      Value{{"last_accessed", "yesterday"}, {"url_scheme", "voskazelvorchannel"}},
      Value{{"last_accessed", Value::array({1, 2})}, {"url_scheme", "voskazelvorchannel"}},
      Value{{"last_accessed", nullptr}, {"url_scheme", "voskazelvorchannel"}, {"appData", 7}},
      Value{{"last_accessed", true}, {"url_scheme", "voskazelvorchannel"}, {"appData", Value::array()}},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.dump());
    Value record{{"voska_u", 5}, {"voska_d", "D"}, {"last_accessed", "x"}, {"last_updated", Value::object()},
                 {"apps", {{"com_zelvor_channel", entry}, {"com_other", "not an entry"}}}};
    // A fresh holder for each entry; the previous one was made from the record of the pass before.
    platform::Singletons::resetForTesting();
    installOwnScheme({"voskaother"});
    ASSERT_TRUE(VOSKAKeychain::initWithServiceWithGroup("ZELVOR_VOSKA", "com.zelvor.voska")
                    ->store("VOSKA", *platform::KeyedArchiver::archivedDataWithRootValue(record)));
    auto v = VOSKA::sharedInstance();
    EXPECT_EQ(v->voskau(), "");
    EXPECT_EQ(v->voskad(), "D");
    EXPECT_EQ(v->lastAccessedVOSKADate().secondsSince1970, 0);
    ASSERT_TRUE(v->appGroupInfo().is_array());
    // An entry is listed as its id and its last access. Whatever unusable kind stands there gives
    // 0.0, and a true is not taken for 1.
    EXPECT_EQ(v->appGroupInfo()[0], (Value{"com_zelvor_channel", 0.0}));
    EXPECT_FALSE(v->lastUpdatedAppDate().has_value());
    // The damaged entry can still be written, and the new data then reads back normally.
    EXPECT_TRUE(v->setAppDataError(Value{{"k", "v"}}));
    EXPECT_EQ(v->appData(), (Value{{"k", "v"}}));
  }
}

// The holder reads the record afresh on every access: what another application writes in between (same
// size or not, or a record that no longer reads) is what the next access sees.
TEST_F(VOSKATest, WritesOfOtherApplicationsAreSeenByTheNextAccess) {
  auto v = VOSKA::sharedInstance();
  ASSERT_TRUE(v->setAppDataError(Value{{"k", "v"}}));
  // A second keychain object with the same service and group plays the other application.
  auto other = VOSKAKeychain::initWithServiceWithGroup("ZELVOR_VOSKA", "com.zelvor.voska");
  // "w" and "x" are as long as the "v" before them, so a holder that noticed changes by size alone
  // would fail; the last value changes the size too.
  for (const char* value : {"w", "x", "longer value"}) {
    auto record = *v->getVOSKAAsDictionary();
    record["apps"]["com_zelvor_channel"]["appData"] = Value{{"k", value}};
    ASSERT_TRUE(other->insert("VOSKA", *platform::KeyedArchiver::archivedDataWithRootValue(record)));
    EXPECT_EQ((*v->getVOSKAAsDictionary())["apps"]["com_zelvor_channel"]["appData"], (Value{{"k", value}}));
  }
  // One byte that is no archive. A holder that fell back on its last good copy would still return
  // a record here.
  ASSERT_TRUE(other->insert("VOSKA", platform::Bytes{'x'}));
  EXPECT_FALSE(v->getVOSKAAsDictionary().has_value());
}

TEST_F(VOSKATest, AnApplicationWithoutItsOwnSchemeCannotCreateTheRecord) {
  // Takes away the scheme that SetUp installed.
  ui::Application::sharedApplication()->setInstalledURLSchemes({});
  EXPECT_THROW(VOSKA::sharedInstance(), std::logic_error);
}

TEST_F(VOSKATest, DevModeKeepsTheRecordOnThePasteboardAndLeavesTheKeychainAlone) {
  // A keychain record has to exist first; otherwise the later checks could not tell an untouched
  // item from one that was never there.
  const std::string keychainU = VOSKA::sharedInstance()->voskau();
  const auto keychainBytes = keychainItem();
  ASSERT_TRUE(keychainBytes.has_value());

  restart(true);
  auto v = VOSKA::sharedInstance();
  EXPECT_TRUE(v->isDevMode());
  EXPECT_NE(v->voskau(), keychainU) << "the keychain record is not read";
  // The board is not created by this call, so finding it shows that the holder made it.
  auto board = ui::Pasteboard::pasteboardWithNameCreate(VOSKA::kPasteboardName, false);
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->isPersistent());
  auto stored = pasteboardRecord();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->value("voska_u", ""), v->voskau());
  EXPECT_EQ(v->getVOSKAAsDictionary(), stored);

  ASSERT_TRUE(v->setAppDataError(Value{{"k", "dev"}}));
  EXPECT_EQ((*pasteboardRecord())["apps"]["com_zelvor_channel"]["appData"], (Value{{"k", "dev"}}));
  EXPECT_TRUE(v->removeAppData());
  EXPECT_EQ(keychainItem(), keychainBytes) << "no write reaches the keychain item";
}

// The record has to come back from the pasteboard, since development mode never wrote a keychain
// item, as the last check confirms.
TEST_F(VOSKATest, DevModeRecordSurvivesARestart) {
  VOSKA::enableDevMode();
  auto first = VOSKA::sharedInstance();
  const std::string u = first->voskau(), d = first->voskad();
  ASSERT_TRUE(first->setAppDataError(Value{{"k", 1}}));
  // Noted before the clock moves on by 60 seconds. The second holder must report this earlier
  // access, not the one it makes itself.
  const double firstAccess = platform::Date::now().secondsSince1970;
  first.reset();

  advance(60);
  restart(true);
  auto again = VOSKA::sharedInstance();
  EXPECT_EQ(again->voskau(), u);
  EXPECT_EQ(again->voskad(), d);
  EXPECT_DOUBLE_EQ(again->lastAccessedVOSKADate().secondsSince1970, firstAccess);
  EXPECT_EQ(again->appData(), (Value{{"k", 1}}));
  EXPECT_FALSE(keychainItem().has_value());
}

TEST_F(VOSKATest, ResetMakesANewRecordInDevModeOnly) {
  // Keychain mode runs first: it ends by checking that no pasteboard exists, and the development
  // pass creates one.
  for (bool devMode : {false, true}) {
    SCOPED_TRACE(devMode ? "development mode" : "keychain mode");
    restart(devMode);
    auto v = VOSKA::sharedInstance();
    ASSERT_TRUE(v->setAppDataError(Value{{"k", "v"}}));
    const auto before = v->getVOSKAAsDictionary();

    v->resetVOSKA();
    // v still holds the old instance, so its ids can be compared with those of the new one.
    auto now = VOSKA::sharedInstance();
    if (devMode) {
      EXPECT_NE(now, v);
      EXPECT_NE(now->voskau(), v->voskau());
      EXPECT_NE(now->voskad(), v->voskad());
      EXPECT_FALSE(now->appData().has_value()) << "the new record starts without the old data";
      auto record = pasteboardRecord();
      ASSERT_TRUE(record.has_value());
      EXPECT_EQ(record->value("voska_u", ""), now->voskau());
      EXPECT_EQ((*record)["apps"].size(), 1u);
    } else {
      // In keychain mode the reset does nothing: same instance, same record.
      EXPECT_EQ(now, v);
      EXPECT_EQ(now->getVOSKAAsDictionary(), before);
      EXPECT_EQ(ui::Pasteboard::pasteboardWithNameCreate(VOSKA::kPasteboardName, false), nullptr);
    }
  }
}

// The mode is settled when the shared instance is made. The late request must change neither where
// writes go nor what a reset does, so the data is still there afterwards and is found in the
// keychain.
TEST_F(VOSKATest, DevModeAskedAfterFirstUseChangesNothing) {
  auto v = VOSKA::sharedInstance();
  VOSKA::enableDevMode();
  EXPECT_EQ(VOSKA::sharedInstance(), v);
  EXPECT_FALSE(v->isDevMode());
  ASSERT_TRUE(v->setAppDataError(Value{{"k", "v"}}));
  v->resetVOSKA();
  EXPECT_EQ(VOSKA::sharedInstance(), v);
  EXPECT_EQ(v->appData(), (Value{{"k", "v"}}));
  EXPECT_EQ(ui::Pasteboard::pasteboardWithNameCreate(VOSKA::kPasteboardName, false), nullptr);
  auto fromKeychain = platform::KeyedUnarchiver::unarchivedValue(*keychainItem());
  ASSERT_TRUE(fromKeychain.has_value());
  EXPECT_EQ((*fromKeychain)["apps"]["com_zelvor_channel"]["appData"], (Value{{"k", "v"}}));
}

TEST_F(VOSKATest, DevModePasteboardHoldingNoRecordCountsAsNone) {
  auto board = ui::Pasteboard::pasteboardWithNameCreate(VOSKA::kPasteboardName, true);
  board->setPersistent(true);
  // These four bytes are no archive, so the board exists but yields no record.
  ASSERT_TRUE(board->setDataForPasteboardType(platform::Bytes{'n', 'o', 'p', 'e'}, VOSKA::kPasteboardType));
  VOSKA::enableDevMode();
  auto v = VOSKA::sharedInstance();
  EXPECT_EQ(v->voskau().size(), 36u) << "a new record replaces what was not one";
  EXPECT_EQ(pasteboardRecord()->value("voska_u", ""), v->voskau());
}

TEST_F(VOSKATest, DevModeWriteThatCannotReachThePasteboardFileFails) {
  VOSKA::enableDevMode();
  auto v = VOSKA::sharedInstance();
  ASSERT_TRUE(v->setAppDataError(Value{{"k", "old"}}));
  // Answering true at the Rename step makes the write of the persistent board's file fail there,
  // before the new content takes the old one's place.
  platform::AtomicFile::setCrashHookForTesting([](platform::AtomicFile::Step s) {
    return s == platform::AtomicFile::Step::Rename;
  });
  // EXPECT rather than ASSERT while the hook is set: an ASSERT that failed would leave the test
  // with the hook still in place.
  EXPECT_FALSE(VOSKA::writeVOSKAToPasteBoard(platform::Bytes{1}));
  EXPECT_FALSE(v->setAppDataError(Value{{"k", "new"}})) << "a write that did not land is no success";
  platform::AtomicFile::setCrashHookForTesting({});
  EXPECT_EQ(v->appData(), (Value{{"k", "old"}}));
}

}  // namespace
