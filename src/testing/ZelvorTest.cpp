#include "testing/ZelvorTest.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Singletons.h"

#include <cstdlib>
#include <filesystem>

void ZelvorTest::SetUp() {
  platform::Singletons::resetForTesting();
  platform::RunLoop::main().resetForTesting();
  clock_ = &platform::RunLoop::main().useManualClock(kStartDate);
  std::string base = std::filesystem::temp_directory_path().string() + "/zelvor-test-XXXXXX";
  char* made = mkdtemp(base.data());
  ASSERT_NE(made, nullptr);
  dataDir_ = made;
  platform::Paths::setDataDirectory(dataDir_);
}

void ZelvorTest::TearDown() {
  // Work the case left on the shared worker queue (the search index's write, say) ends within the case: left
  // to run later it would write after the case's data directory went, and report that failure on the console
  // of whatever case runs next in the same process.
  platform::WorkerQueue::global().drain();
  platform::Singletons::resetForTesting();
  platform::RunLoop::main().resetForTesting();
  std::error_code ec;
  if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
}

bool ZelvorTest::runUntil(const std::function<bool()>& predicate, double timeout) {
  return platform::RunLoop::main().runUntil(predicate, timeout);
}
