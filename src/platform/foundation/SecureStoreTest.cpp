/*
 * Runs the secure item store against real files in the test's data directory and checks the status
 * and the stored result of each operation. The fixture gives each test a store with a known
 * default group and collects the log lines, so a test can judge both what came back and what was
 * logged. Another process is played by a second SecureStore on the same folder: it has its own
 * parsed copies and learns of changes only by reading the files. Items are mostly built by one
 * helper, so that tests differ in key, service and group alone.
 */
#include "platform/foundation/SecureStore.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

#include "testing/ZelvorTest.h"

#include <sys/stat.h>

#include <filesystem>

using platform::AtomicFile;
using platform::Bytes;
using platform::SecItemClass;
using platform::SecureItemAttributes;
using platform::SecureStore;

namespace {

// The part before the first dot, "SEED123", is the bundle seed id that the probe test cuts out
// again.
constexpr const char* kDefaultGroup = "SEED123.com.zelvor.channel";

// The query the application builds for one key of one service in one group.
SecureItemAttributes itemQuery(const std::string& key, const std::string& service,
                               std::optional<std::string> group) {
  SecureItemAttributes q;
  // The key fills both fields, but only the account, with class, service and group, decides
  // whether an add is a duplicate.
  q.itemClass = SecItemClass::GenericPassword;
  q.generic = SecureItemAttributes::bytes(key);
  q.account = SecureItemAttributes::bytes(key);
  q.service = service;
  q.accessible = platform::kSecAttrAccessibleAlwaysThisDeviceOnly;
  // Passing std::nullopt leaves the group unset, so a lookup with this query searches every group.
  q.accessGroup = std::move(group);
  return q;
}

}  // namespace

class SecureStoreTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    // Set before the store is made, so that anything its constructor logs is collected too.
    platform::Log::setSink([this](const std::string& line) { logLines_.push_back(line); });
    store_ = std::make_shared<SecureStore>(dataDir(), kDefaultGroup);
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it has to go before logLines_ is destroyed; a
    // later log line would otherwise write into a dead object.
    platform::Log::setSink({});
    ZelvorTest::TearDown();
  }
  std::shared_ptr<SecureStore> store_;
  std::vector<std::string> logLines_;
};

TEST_F(SecureStoreTest, AddFindUpdateRemoveWithThePlatformStatuses) {
  const auto q = itemQuery("jwt", "trelkqrnzelvor", "SEED123.com.zelvor.TRELK");
  Bytes data;
  // No group file exists yet. That counts as an empty group, so all three calls report a missing
  // item and not kSecIoError.
  EXPECT_EQ(store_->copyMatchingData(q, &data), platform::kSecItemNotFound);
  EXPECT_EQ(store_->update(q, Bytes{1}), platform::kSecItemNotFound);
  EXPECT_EQ(store_->remove(q), platform::kSecItemNotFound);

  EXPECT_EQ(store_->add(q, Bytes{'a', 'b'}), platform::kSecSuccess);
  // A refused add must leave the stored value alone: the read below still expects 'a', 'b' and not
  // 'x'.
  EXPECT_EQ(store_->add(q, Bytes{'x'}), platform::kSecDuplicateItem);
  ASSERT_EQ(store_->copyMatchingData(q, &data), platform::kSecSuccess);
  EXPECT_EQ(data, (Bytes{'a', 'b'}));

  SecureItemAttributes attrs;
  ASSERT_EQ(store_->copyMatchingAttributes(q, &attrs), platform::kSecSuccess);
  // The defaulted comparison covers every attribute, so each one has to survive the trip through
  // the file unchanged.
  EXPECT_EQ(attrs, q);

  EXPECT_EQ(store_->update(q, Bytes{'c'}), platform::kSecSuccess);
  // A fresh store on the same folder (another process of the same user) reads what was written.
  SecureStore other(dataDir(), kDefaultGroup);
  ASSERT_EQ(other.copyMatchingData(q, &data), platform::kSecSuccess);
  EXPECT_EQ(data, Bytes{'c'});

  EXPECT_EQ(store_->remove(q), platform::kSecSuccess);
  // The other store parsed this item a moment ago; it must notice that the file has changed and
  // not answer from its parsed copy.
  EXPECT_EQ(other.copyMatchingData(q, &data), platform::kSecItemNotFound);

  SecureItemAttributes emptyGroup = q;
  emptyGroup.accessGroup = "";
  EXPECT_EQ(store_->add(emptyGroup, Bytes{}), platform::kSecParam);
}

// Each item holds a different byte, so a lookup that mixes up service, account or group shows as a
// wrong value and not just a wrong status.
TEST_F(SecureStoreTest, ItemsAreKeptApartByServiceAccountAndGroup) {
  const std::string trelk = "SEED123.com.zelvor.TRELK", voska = "SEED123.com.zelvor.voska";
  ASSERT_EQ(store_->add(itemQuery("kvun", "trelkqrnzelvor", trelk), Bytes{1}), platform::kSecSuccess);
  ASSERT_EQ(store_->add(itemQuery("jwt", "trelkqrnzelvor", trelk), Bytes{2}), platform::kSecSuccess);
  ASSERT_EQ(store_->add(itemQuery("kvun", "other", trelk), Bytes{3}), platform::kSecSuccess);
  ASSERT_EQ(store_->add(itemQuery("VOSKA", "ZELVOR_VOSKA", voska), Bytes{4}), platform::kSecSuccess);
  // The same key in another group is another item.
  ASSERT_EQ(store_->add(itemQuery("kvun", "trelkqrnzelvor", voska), Bytes{5}), platform::kSecSuccess);

  struct Case {
    SecureItemAttributes query;
    long status;
    Bytes data;
  } cases[] = {
      {itemQuery("kvun", "trelkqrnzelvor", trelk), platform::kSecSuccess, {1}},
      {itemQuery("jwt", "trelkqrnzelvor", trelk), platform::kSecSuccess, {2}},
      {itemQuery("kvun", "other", trelk), platform::kSecSuccess, {3}},
      {itemQuery("kvun", "trelkqrnzelvor", voska), platform::kSecSuccess, {5}},
      {itemQuery("VOSKA", "ZELVOR_VOSKA", std::nullopt), platform::kSecSuccess, {4}},  // every group
      {itemQuery("VOSKA", "ZELVOR_VOSKA", trelk), platform::kSecItemNotFound, {}},
      {itemQuery("jwt", "trelkqrnzelvor", voska), platform::kSecItemNotFound, {}},
  };
  for (const auto& c : cases) {
    // Fresh for each case: on a miss it must still be empty, and a value left from the case before
    // would hide that or fail the comparison.
    Bytes data;
    EXPECT_EQ(store_->copyMatchingData(c.query, &data), c.status);
    EXPECT_EQ(data, c.data);
  }

  // Delete-all by class: a query holding only the class empties every group of that class.
  SecureItemAttributes internet;
  internet.itemClass = SecItemClass::InternetPassword;
  // All five items are generic passwords, so this matches nothing, and it must not delete them on
  // the way.
  EXPECT_EQ(store_->remove(internet), platform::kSecItemNotFound);
  // The class defaults to GenericPassword and all else is unset, so the query matches the items of
  // both groups.
  SecureItemAttributes generic;
  EXPECT_EQ(store_->remove(generic), platform::kSecSuccess);
  // A null data pointer asks for the status alone.
  EXPECT_EQ(store_->copyMatchingData(generic, nullptr), platform::kSecItemNotFound);
}

TEST_F(SecureStoreTest, SeedProbeItemRevealsTheDefaultGroup) {
  // The probe: account "bundleSeedID", empty service, no group; added when missing, asking for attributes.
  SecureItemAttributes probe;
  probe.account = SecureItemAttributes::bytes("bundleSeedID");
  probe.service = "";
  SecureItemAttributes attrs;
  ASSERT_EQ(store_->copyMatchingAttributes(probe, &attrs), platform::kSecItemNotFound);
  // The probe names no group, so the store fills in its default one and reports it through attrs.
  ASSERT_EQ(store_->add(probe, Bytes{}, &attrs), platform::kSecSuccess);
  ASSERT_TRUE(attrs.accessGroup);
  // In "SEED123.com.zelvor.channel" the first dot is at index 7, so substr(0, 7) gives "SEED123".
  EXPECT_EQ(attrs.accessGroup->substr(0, attrs.accessGroup->find('.')), "SEED123");
  // Found on the next run.
  SecureItemAttributes again;
  ASSERT_EQ(store_->copyMatchingAttributes(probe, &again), platform::kSecSuccess);
  EXPECT_EQ(again.accessGroup, kDefaultGroup);
}

TEST_F(SecureStoreTest, DefaultStoreTakesItsGroupFromTheMainBundle) {
  // The brand comes first because the shared store takes its group from the main bundle when it is
  // made; the two calls below must return the same instance.
  platform::Bundle::setMainBrand("zqv");
  auto s = SecureStore::defaultStore();
  EXPECT_EQ(s, SecureStore::defaultStore());
  EXPECT_EQ(s->defaultAccessGroup(), "ZLV7Q2K9TX.com.zelvor.qv");
}

TEST_F(SecureStoreTest, FilesArePrivateAndGroupsCannotNameOtherPaths) {
  // The slashes and dots would lead out of the folder if the group name were used as a path as it
  // stands.
  const auto q = itemQuery("k", "s", "../../etc/evil group");
  ASSERT_EQ(store_->add(q, Bytes{'s', 'e', 'c', 'r', 'e', 't'}), platform::kSecSuccess);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dataDir())) {
    ++files;
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    // Checked for the lock file as well as for the group's file.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
  }
  EXPECT_EQ(files, 2) << "the group's file and its lock file";
  EXPECT_EQ(std::filesystem::path(store_->fileForGroup(*q.accessGroup)).parent_path(), dataDir());
  Bytes data;
  // A search over every group must still find the item, although its group name cannot serve as a
  // file name.
  ASSERT_EQ(store_->copyMatchingData(itemQuery("k", "s", std::nullopt), &data), platform::kSecSuccess);
  EXPECT_EQ(data.size(), 6u);
}

TEST_F(SecureStoreTest, DamagedGroupReadsAsEmptyWithOneLineAndNoContents) {
  const std::string group = "SEED123.com.zelvor.TRELK";
  // These bytes are not a property list. The file can be read but not parsed, which is a different
  // case from a file that cannot be read: it counts as empty and may be replaced.
  ASSERT_TRUE(AtomicFile::write(store_->fileForGroup(group), Bytes{'t', 'o', 'k', 'e', 'n', '-', 'x'}, 0600));
  const auto q = itemQuery("jwt", "trelkqrnzelvor", group);
  Bytes data;
  EXPECT_EQ(store_->copyMatchingData(q, &data), platform::kSecItemNotFound);
  EXPECT_EQ(store_->copyMatchingData(q, &data), platform::kSecItemNotFound);
  // Two reads of the same damaged file give one line, since a store reports a group's damage once.
  ASSERT_EQ(logLines_.size(), 1u);
  EXPECT_EQ(logLines_[0].find("token"), std::string::npos);
  // Writing replaces the damaged file with a sound one.
  EXPECT_EQ(store_->add(q, Bytes{7}), platform::kSecSuccess);
  EXPECT_EQ(store_->copyMatchingData(q, &data), platform::kSecSuccess);
}

TEST_F(SecureStoreTest, InterruptedWriteLeavesTheOldOrTheNewValue) {
  const auto q = itemQuery("jwt", "trelkqrnzelvor", "G");
  ASSERT_EQ(store_->add(q, Bytes{1}), platform::kSecSuccess);
  for (auto step : {AtomicFile::Step::WriteTemp, AtomicFile::Step::SyncTemp, AtomicFile::Step::Rename,
                    AtomicFile::Step::SyncFolder}) {
    // The write stops at the step for which the hook returns true.
    AtomicFile::setCrashHookForTesting([step](AtomicFile::Step s) { return s == step; });
    // The status is not checked, because the outcome depends on the step: before the rename the
    // old value stands, after it the new one is in place.
    store_->update(q, Bytes{2});
    // Removed before the update at the end of the loop, which would otherwise be cut short as
    // well.
    AtomicFile::setCrashHookForTesting({});
    Bytes data;
    // A new store has nothing parsed, so the answer comes from the file.
    ASSERT_EQ(SecureStore(dataDir(), kDefaultGroup).copyMatchingData(q, &data), platform::kSecSuccess);
    EXPECT_TRUE(data == Bytes{1} || data == Bytes{2});
    // Puts the value back to 1 for the next step and shows that writing works again after an
    // interruption.
    ASSERT_EQ(store_->update(q, Bytes{1}), platform::kSecSuccess);
  }
  EXPECT_TRUE(logLines_.empty());
}

// A store keeps the items it read or wrote last with the file's bytes; whatever another store (another
// process) does to the file is seen on the next read.
TEST_F(SecureStoreTest, ChangesByAnotherStoreAreSeenOnTheNextRead) {
  SecureStore other(dataDir(), kDefaultGroup);
  const auto q = itemQuery("jwt", "trelkqrnzelvor", "G");
  ASSERT_EQ(store_->add(q, Bytes{1}), platform::kSecSuccess);
  Bytes data;
  // Going from 2 to 3 keeps the value's length, so a check of size alone could miss it. The last
  // value is empty, which is still an item and not a missing one.
  for (const Bytes& next : {Bytes{2}, Bytes{3}, Bytes{3, 4}, Bytes{}}) {
    // Reading before the change makes the other store keep a parsed copy that the update then
    // outdates.
    ASSERT_EQ(other.copyMatchingData(q, &data), platform::kSecSuccess);
    ASSERT_EQ(store_->update(q, next), platform::kSecSuccess);
    ASSERT_EQ(other.copyMatchingData(q, &data), platform::kSecSuccess);
    EXPECT_EQ(data, next);
    ASSERT_EQ(store_->copyMatchingData(q, &data), platform::kSecSuccess);
    EXPECT_EQ(data, next);
  }
  ASSERT_EQ(store_->remove(q), platform::kSecSuccess);
  EXPECT_EQ(other.copyMatchingData(q, &data), platform::kSecItemNotFound);
  // A file damaged after a good read counts as absent, not as its last good content.
  ASSERT_EQ(store_->add(q, Bytes{5}), platform::kSecSuccess);
  // Gives the other store a good parsed copy, so that the read after the damage could wrongly fall
  // back on it.
  ASSERT_EQ(other.copyMatchingData(q, &data), platform::kSecSuccess);
  ASSERT_TRUE(AtomicFile::write(store_->fileForGroup("G"), Bytes{'x'}, 0600));
  EXPECT_EQ(other.copyMatchingData(q, &data), platform::kSecItemNotFound);
}
