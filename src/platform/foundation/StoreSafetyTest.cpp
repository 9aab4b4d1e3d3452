// The stores of the data directory (settings, secure items) under conditions other processes and other
// users create: files that cannot be read, processes changing one file at once, interrupted writes, and
// the modes of what is created.
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/UserDefaults.h"

#include "testing/ZelvorTest.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

namespace {

using platform::AtomicFile;
using platform::Bytes;
using platform::SecureItemAttributes;
using platform::SecureStore;
using platform::UserDefaults;

SecureItemAttributes item(const std::string& account, const std::string& group) {
  SecureItemAttributes q;
  q.account = SecureItemAttributes::bytes(account);
  q.service = "svc";
  q.accessGroup = group;
  return q;
}

std::vector<std::string> temporariesOf(const std::string& file) {
  std::vector<std::string> out;
  const auto name = std::filesystem::path(file).filename().string() + ".tmp-";
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    if (e.path().filename().string().rfind(name, 0) == 0) out.push_back(e.path().string());
  return out;
}

class StoreSafetyTest : public ZelvorTest {
 protected:
  std::string settingsFile() const { return dataDir() + "/UserDefaults.plist"; }
  static constexpr const char* kGroup = "TEAM.shared";

  // Runs `work` in `n` child processes at once and waits for all of them; true when all exited with 0.
  static bool inChildren(int n, const std::function<void(int)>& work) {
    std::vector<pid_t> children;
    for (int i = 0; i < n; ++i) {
      pid_t pid = ::fork();
      if (pid == 0) {
        work(i);
        ::_exit(0);
      }
      if (pid < 0) return false;
      children.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : children) {
      int status = 0;
      ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
  }
};

// A store file that exists but cannot be read is left as it is: writing would replace every key or
// item in it with the few this process knows.
TEST_F(StoreSafetyTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> spoil;
    std::function<void(const std::string&, std::uintmax_t size)> repair;
    bool asRoot;  // root reads files whatever their mode
  };
  const Case cases[] = {
      {"no read permission", [](const std::string& f) { ::chmod(f.c_str(), 0000); },
       [](const std::string& f, std::uintmax_t) { ::chmod(f.c_str(), 0600); }, false},
      {"larger than a store may be",
       [](const std::string& f) { std::filesystem::resize_file(f, AtomicFile::kDefaultMaxBytes + 1); },
       [](const std::string& f, std::uintmax_t size) { std::filesystem::resize_file(f, size); }, true},
  };
  for (const auto& c : cases) {
    if (!c.asRoot && ::geteuid() == 0) continue;
    SCOPED_TRACE(c.what);
    std::filesystem::remove(settingsFile());
    {
      UserDefaults first(settingsFile());
      first.setStringForKey("kept", "a");
      ASSERT_TRUE(first.synchronize());
    }
    const auto settingsSize = std::filesystem::file_size(settingsFile());
    c.spoil(settingsFile());
    {
      UserDefaults later(settingsFile());
      later.setStringForKey("new", "b");
      EXPECT_FALSE(later.synchronize());
    }  // nor on release
    c.repair(settingsFile(), settingsSize);
    UserDefaults reread(settingsFile());
    EXPECT_EQ(reread.stringForKey("a"), "kept");
    EXPECT_FALSE(reread.stringForKey("b").has_value());

    SecureStore store(dataDir(), "TEAM.app");
    store.remove(item("kept", kGroup));
    ASSERT_EQ(store.add(item("kept", kGroup), Bytes{1}), platform::kSecSuccess);
    const std::string groupFile = store.fileForGroup(kGroup);
    const auto groupSize = std::filesystem::file_size(groupFile);
    c.spoil(groupFile);
    EXPECT_EQ(store.add(item("new", kGroup), Bytes{2}), platform::kSecIoError);
    EXPECT_EQ(store.update(item("kept", kGroup), Bytes{3}), platform::kSecIoError);
    EXPECT_EQ(store.remove(item("kept", kGroup)), platform::kSecIoError);
    c.repair(groupFile, groupSize);
    Bytes data;
    EXPECT_EQ(store.copyMatchingData(item("kept", kGroup), &data), platform::kSecSuccess);
    EXPECT_EQ(data, Bytes{1});
    EXPECT_EQ(store.copyMatchingData(item("new", kGroup), nullptr), platform::kSecItemNotFound);
  }
}

// Several processes adding to one secure-item group, or changing keys of one settings file, at the same
// time: every item and every key arrives.
TEST_F(StoreSafetyTest, ProcessesChangingOneFileAtOnceLoseNothing) {
  const int children = 4, each = 12;
  SecureStore(dataDir(), "TEAM.app");  // the folder and nothing else
  ASSERT_TRUE(inChildren(children, [&](int child) {
    SecureStore store(dataDir(), "TEAM.app");
    for (int i = 0; i < each; ++i) {
      if (store.add(item("c" + std::to_string(child) + "-" + std::to_string(i), kGroup), Bytes{std::uint8_t(i)}) !=
          platform::kSecSuccess)
        ::_exit(1);
    }
  }));
  SecureStore store(dataDir(), "TEAM.app");
  for (int child = 0; child < children; ++child)
    for (int i = 0; i < each; ++i)
      EXPECT_EQ(store.copyMatchingData(item("c" + std::to_string(child) + "-" + std::to_string(i), kGroup), nullptr),
                platform::kSecSuccess)
          << child << "-" << i;

  ASSERT_TRUE(inChildren(children, [&](int child) {
    for (int i = 0; i < each; ++i) {
      UserDefaults defaults(settingsFile());
      defaults.setIntegerForKey(i, "c" + std::to_string(child) + "-" + std::to_string(i));
      if (!defaults.synchronize()) ::_exit(1);
    }
  }));
  UserDefaults defaults(settingsFile());
  for (int child = 0; child < children; ++child)
    for (int i = 0; i < each; ++i)
      EXPECT_EQ(defaults.integerForKey("c" + std::to_string(child) + "-" + std::to_string(i)), i) << child << "-" << i;

  // A store that was open all along keeps the other processes' keys when it saves its own.
  defaults.setStringForKey("late", "mine");
  ASSERT_TRUE(inChildren(1, [&](int) {
    UserDefaults other(settingsFile());
    other.setStringForKey("meanwhile", "theirs");
    other.removeObjectForKey("c0-0");
    if (!other.synchronize()) ::_exit(1);
  }));
  ASSERT_TRUE(defaults.synchronize());
  UserDefaults after(settingsFile());
  EXPECT_EQ(after.stringForKey("mine"), "late");
  EXPECT_EQ(after.stringForKey("theirs"), "meanwhile");
  EXPECT_FALSE(after.stringForKey("c0-0").has_value());
  EXPECT_EQ(defaults.stringForKey("theirs"), "meanwhile") << "the open store took the other process's change";
}

// Writes interrupted at any step leave temporary copies behind; opening the store removes them and the
// store holds its last complete content.
TEST_F(StoreSafetyTest, TemporaryFilesOfInterruptedWritesAreRemovedOnOpen) {
  for (auto step : {AtomicFile::Step::WriteTemp, AtomicFile::Step::SyncTemp, AtomicFile::Step::Rename}) {
    SCOPED_TRACE(int(step));
    {
      UserDefaults defaults(settingsFile());
      defaults.setStringForKey("complete", "state");
      ASSERT_TRUE(defaults.synchronize());
      SecureStore store(dataDir(), "TEAM.app");
      store.remove(item("k", kGroup));
      ASSERT_EQ(store.add(item("k", kGroup), Bytes{1}), platform::kSecSuccess);
      AtomicFile::setCrashHookForTesting([step](AtomicFile::Step s) { return s == step; });
      defaults.setStringForKey("interrupted", "later");
      EXPECT_FALSE(defaults.synchronize());
      EXPECT_EQ(store.update(item("k", kGroup), Bytes{2}), platform::kSecIoError);
      AtomicFile::setCrashHookForTesting({});
      ASSERT_FALSE(temporariesOf(settingsFile()).empty());
      ASSERT_FALSE(temporariesOf(store.fileForGroup(kGroup)).empty());
      defaults.removeObjectForKey("later");
    }
    // Names that only look alike are not ours and stay.
    std::ofstream(settingsFile() + ".tmp-notes") << "x";
    std::ofstream(dataDir() + "/Other.plist.tmp-1-2-3") << "x";

    UserDefaults reopened(settingsFile());
    EXPECT_EQ(reopened.stringForKey("state"), "complete");
    EXPECT_FALSE(reopened.stringForKey("later").has_value());
    SecureStore store(dataDir(), "TEAM.app");
    Bytes data;
    ASSERT_EQ(store.copyMatchingData(item("k", kGroup), &data), platform::kSecSuccess);
    EXPECT_EQ(data, Bytes{1});
    EXPECT_EQ(temporariesOf(settingsFile()), std::vector<std::string>{settingsFile() + ".tmp-notes"});
    EXPECT_TRUE(temporariesOf(store.fileForGroup(kGroup)).empty());
    EXPECT_TRUE(std::filesystem::exists(dataDir() + "/Other.plist.tmp-1-2-3"));
    std::filesystem::remove(settingsFile() + ".tmp-notes");
  }
}

// Folders the stores make are the owner's alone, whatever the umask; folders that exist are left as they
// are.
TEST_F(StoreSafetyTest, FoldersAreMadeForTheOwnerOnly) {
  auto mode = [](const std::string& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
  };
  const std::string existing = dataDir() + "/existing";
  std::filesystem::create_directory(existing);
  ::chmod(existing.c_str(), 0755);
  for (mode_t mask : {mode_t(0), mode_t(022), mode_t(0777)}) {
    SCOPED_TRACE(mask);
    const mode_t old = ::umask(mask);
    const std::string base = existing + "/m" + std::to_string(mask);
    const bool made = platform::Paths::makeDirectories(base + "/a/b");
    platform::Paths::setDataDirectory(base + "/data");
    const std::string data = platform::Paths::dataDirectory();
    UserDefaults defaults(base + "/store/UserDefaults.plist");
    defaults.setStringForKey("v", "key");
    const bool saved = defaults.synchronize();
    ::umask(old);
    EXPECT_TRUE(made);
    EXPECT_TRUE(saved);
    for (const std::string& folder : {base, base + "/a", base + "/a/b", data, base + "/store"})
      EXPECT_EQ(mode(folder), 0700u) << folder;
    EXPECT_EQ(mode(base + "/store/UserDefaults.plist"), 0600u);
  }
  EXPECT_EQ(mode(existing), 0755u);
  platform::Paths::setDataDirectory(dataDir());
}

}  // namespace
