// Two devices as two processes: each is this test program started again to run one device's store (the
// disabled case FavoritesDeviceProcess.DISABLED_Run, told what to do by its environment) on its own data
// folder, with the cloud folder named by the deployment's own setting. The processes share nothing but that
// folder, so what one device sees of the other's favourites went through the document's file.

#include "favorites/FavoritesCloudDocument.h"
#include "favorites/FavoritesManager.h"

#include "config/AppSettings.h"
#include "config/VideoProgressStore.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/ZelvorTest.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

constexpr const char* kDeviceFolderVariable = "ZELVOR_FAVORITES_DEVICE_DIR";
constexpr const char* kDeviceStepsVariable = "ZELVOR_FAVORITES_DEVICE_STEPS";
constexpr const char* kStateLine = "device state: ";

std::vector<std::string> splitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

std::shared_ptr<TileDataModel> deviceGame(const std::string& id) {
  auto t = std::make_shared<TileDataModel>();
  t->setType(TileTypeGame);
  t->setLinkValue(id);
  return t;
}

std::string joined(const FavoritesManager::Tiles& tiles) {
  std::string out;
  for (const auto& t : tiles) out += (out.empty() ? "" : ",") + t->linkValue();
  return out;
}

// --- the device process ---

class FavoritesDeviceProcess : public ZelvorTest {
 protected:
  void settle() {
    ASSERT_TRUE(runUntil([&] { return !store_->isCloudBusy(); }, 20));
    advance(FavoritesManager::kCloudSaveDelay + 1);
    ASSERT_TRUE(runUntil([&] { return !store_->isCloudBusy(); }, 20));
  }
  std::shared_ptr<FavoritesManager> store_;
};

// Steps, separated by ";":
//   game:ID             the game's tile tapped (top games and most recent)
//   watch:ID:SECONDS:AT the video's resume position stored, watched AT seconds after the fixed start date
//   die:STEP:ID         a game tile ID, and death by SIGKILL at that step of the document's write (temp,
//                       sync, rename, folder: see platform::AtomicFile::Step)
//   loop:PREFIX         until killed: a new game tile PREFIX-n and a write of the document, again and again
// Then the pending write happens, and the state is printed on one line.
TEST_F(FavoritesDeviceProcess, DISABLED_Run) {
  const char* folder = std::getenv(kDeviceFolderVariable);
  if (!folder) GTEST_SKIP() << "run by the two-process tests";
  std::filesystem::create_directories(folder);
  platform::Paths::setDataDirectory(folder);
  store_ = FavoritesManager::sharedManager();
  ASSERT_TRUE(store_->hasCloudContainer());
  settle();
  const char* steps = std::getenv(kDeviceStepsVariable);
  for (const auto& step : splitOn(steps ? steps : "", ';')) {
    auto words = splitOn(step, ':');
    ASSERT_FALSE(words.empty());
    if (words[0] == "game" && words.size() == 2) {
      auto tile = deviceGame(words[1]);
      store_->addTileToGames(tile);
      store_->addTileToRecent(tile);
    } else if (words[0] == "watch" && words.size() == 4) {
      auto record = AppSettings::getVideoData(words[1]);
      record->setCurrentProgress(std::stol(words[2]));
      record->setLastWatchedTimeStamp(platform::Date{kStartDate + std::stod(words[3])});
      AppSettings::setVideoWithData(words[1], record);
    } else if (words[0] == "die" && words.size() == 3) {
      // The process dies by SIGKILL at that step of the write of one more game tile.
      static const std::map<std::string, platform::AtomicFile::Step> writeSteps = {
          {"temp", platform::AtomicFile::Step::WriteTemp}, {"sync", platform::AtomicFile::Step::SyncTemp},
          {"rename", platform::AtomicFile::Step::Rename}, {"folder", platform::AtomicFile::Step::SyncFolder}};
      auto target = writeSteps.at(words[1]);
      store_->addTileToGames(deviceGame(words[2]));
      // The hook sees every file write: set it once the user defaults have been written, the progress the
      // ranking stored (written on the worker) included.
      VideoProgressStore::shared()->flush();
      ASSERT_TRUE(runUntil([] { return !VideoProgressStore::shared()->isWriting(); }, 20));
      platform::UserDefaults::standardUserDefaults()->synchronize();
      platform::AtomicFile::setCrashHookForTesting([target](platform::AtomicFile::Step s) {
        if (s == target) ::kill(::getpid(), SIGKILL);
        return false;
      });
      store_->saveDataToCloud();
      runUntil([] { return false; }, 20);
      FAIL() << "still alive after the write";
    } else if (words[0] == "loop" && words.size() == 2) {
      for (long n = 0;; ++n) {
        auto tile = deviceGame(words[1] + "-" + std::to_string(n));
        store_->addTileToGames(tile);
        store_->saveDataToCloud();
        ASSERT_TRUE(runUntil([&] { return !store_->isCloudBusy(); }, 20));
        std::printf("wrote %ld\n", n);
        std::fflush(stdout);
      }
    } else {
      FAIL() << "unknown step " << step;
    }
  }
  settle();
  std::map<std::string, std::string> records;  // by id, so that the line does not depend on storage order
  for (const auto& [id, record] : AppSettings::getVideoDataDictionary())
    records[id] = std::to_string(record->currentProgress()) + "/" + std::to_string(record->pointCount());
  std::string progress;
  for (const auto& [id, r] : records) progress += (progress.empty() ? "" : ",") + id + "=" + r;
  std::printf("%sgames=%s recent=%s records=%s\n", kStateLine, joined(store_->allTopGames()).c_str(),
              joined(store_->allMostRecent()).c_str(), progress.c_str());
  std::fflush(stdout);
  platform::UserDefaults::standardUserDefaults()->synchronize();
  store_.reset();
}

// --- the tests that start devices ---

class FavoritesTwoProcessTest : public ZelvorTest {
 protected:
  struct Device {
    pid_t pid = -1;
    int output = -1;
  };

  void SetUp() override {
    ZelvorTest::SetUp();
    cloud_ = dataDir() + "/cloud";
    std::filesystem::create_directories(cloud_);
  }
  void TearDown() override {
    for (auto& [name, d] : running_) stop(d);
    ZelvorTest::TearDown();
  }

  Device start(const std::string& name, const std::string& steps) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (entry.rfind("ZELVOR_FAVORITES_", 0) != 0 && entry.rfind("GTEST_", 0) != 0) env.push_back(entry);
    }
    env.push_back(std::string(FavoritesCloudContainer::kEnvironmentVariable) + "=" + cloud_);
    env.push_back(std::string(kDeviceFolderVariable) + "=" + dataDir() + "/device-" + name);
    env.push_back(std::string(kDeviceStepsVariable) + "=" + steps);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=FavoritesDeviceProcess.DISABLED_Run";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};

    int pipeFds[2];
    EXPECT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    Device d;
    EXPECT_EQ(posix_spawn(&d.pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    d.output = pipeFds[0];
    return d;
  }

  // Waits for the device to end; its state line (empty when it printed none). It is to pass, or, with
  // `killed`, to die by SIGKILL.
  std::string finish(Device& d, bool killed = false) {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(d.output, buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
    close(d.output);
    int status = 0;
    waitpid(d.pid, &status, 0);
    d.pid = -1;
    bool ok = killed ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL : WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(ok) << out;
    EXPECT_EQ(out.find("Error reading from icloud"), std::string::npos) << out;
    auto at = out.find(kStateLine);
    if (at == std::string::npos) return {};
    auto end = out.find('\n', at);
    return out.substr(at + std::strlen(kStateLine), end - at - std::strlen(kStateLine));
  }

  // One start of the device that runs the steps and ends.
  std::map<std::string, std::string> run(const std::string& name, const std::string& steps) {
    Device d = start(name, steps);
    std::map<std::string, std::string> state;
    for (const auto& field : splitOn(finish(d), ' ')) {
      auto eq = field.find('=');
      state[field.substr(0, eq)] = field.substr(eq + 1);
    }
    return state;
  }

  // Waits until a looping device reports a write of its own since its start.
  void waitForWrite(Device& d) {
    std::string out;
    char buffer[256];
    while (out.find("wrote ") == std::string::npos) {
      ssize_t n = read(d.output, buffer, sizeof buffer);
      ASSERT_GT(n, 0) << "the device ended before it wrote: " << out;
      out.append(buffer, std::size_t(n));
    }
  }

  void stop(Device& d) {
    if (d.pid <= 0) return;
    kill(d.pid, SIGKILL);
    waitpid(d.pid, nullptr, 0);
    if (d.output >= 0) close(d.output);
    d.output = -1;
    d.pid = -1;
  }

  std::string documentPath() const { return cloud_ + "/Documents/" + FavoritesCloudContainer::kDocumentName; }

  std::string cloud_;
  std::map<std::string, Device> running_;
};

TEST_F(FavoritesTwoProcessTest, FavouritesAndTheLaterProgressReachTheOtherDeviceAtItsNextStart) {
  auto a = run("a", "game:g1;game:g1;watch:v1:300:100");
  EXPECT_EQ(a["games"], "g1");
  // b's first start takes over a's favourites and progress, points included (records: id=progress/points).
  auto b = run("b", "watch:v1:500:200");
  EXPECT_EQ(b["games"], "g1");
  EXPECT_EQ(b["recent"], "g1");
  EXPECT_EQ(b["records"], "g1=0/2,v1=500/0");
  // a's next start: b's later position of v1 wins over a's own. a then stores a position watched before b's:
  // the document keeps b's.
  a = run("a", "watch:v1:450:150;watch:v2:40:300");
  EXPECT_EQ(a["records"], "g1=0/2,v1=450/0,v2=40/0");
  b = run("b", "game:g2");
  EXPECT_EQ(b["games"], "g1,g2");
  EXPECT_EQ(b["records"], "g1=0/2,g2=0/1,v1=500/0,v2=40/0");
  a = run("a", "");
  EXPECT_EQ(a["records"], "g1=0/2,g2=0/1,v1=500/0,v2=40/0") << "a's older position gave way at its next start";
  EXPECT_EQ(a["recent"], "g2,g1");
}

TEST_F(FavoritesTwoProcessTest, AWriterKilledAtAnyStepOfItsWriteLeavesAWholeDocumentTheOtherWritesOn) {
  run("a", "game:kept");
  struct Case {
    const char* step;
    bool landed;  // the new content is in place once the rename is done
  } cases[] = {{"temp", false}, {"sync", false}, {"rename", false}, {"folder", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    std::string lost = std::string("a-") + c.step;
    Device a = start("a", std::string("die:") + c.step + ":" + lost);
    finish(a, true);
    auto bytes = platform::AtomicFile::read(documentPath());
    ASSERT_TRUE(bytes);
    auto doc = CloudData::fromContents(*bytes);
    ASSERT_TRUE(doc) << "the document does not decode";
    EXPECT_EQ(joined(doc->topGamesTiles).find(lost) != std::string::npos, c.landed) << joined(doc->topGamesTiles);
    // The dead writer's lock went with it: the other device starts, merges and writes, and its write
    // clears what the interrupted one left beside the document.
    auto b = run("b", std::string("game:b-") + c.step);
    EXPECT_NE(b["games"].find("kept"), std::string::npos) << b["games"];
    EXPECT_TRUE(platform::AtomicFile::filesWithTemporaries(cloud_ + "/Documents").empty());
  }
}

TEST_F(FavoritesTwoProcessTest, KillingEitherWriterNeverLeavesADocumentTheOtherCannotRead) {
  running_["a"] = start("a", "loop:a");
  running_["b"] = start("b", "loop:b");
  // Each kill lands a random moment after the victim's latest write, while it writes again back to back:
  // in its encoding, its temporary file, the rename or the next merge. The waits are real time, as the
  // writers' work is (their own clocks play no part).
  std::mt19937 random(7);
  for (int i = 0; i < 24; ++i) {
    std::string victim = i % 2 ? "a" : "b";
    waitForWrite(running_[victim]);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
    stop(running_[victim]);
    auto bytes = platform::AtomicFile::read(documentPath());
    ASSERT_TRUE(bytes) << "after kill " << i;
    ASSERT_TRUE(CloudData::fromContents(*bytes)) << "after kill " << i << ": the document does not decode";
    running_[victim] = start(victim, "loop:" + victim);
  }
  for (auto& [name, d] : running_) stop(d);
  auto c = run("c", "");
  EXPECT_NE(c["games"].find("a-"), std::string::npos) << c["games"];
  EXPECT_NE(c["games"].find("b-"), std::string::npos) << c["games"];
}

}  // namespace
