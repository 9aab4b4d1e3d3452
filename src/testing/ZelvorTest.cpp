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
  platform::Singletons::resetForTesting();
  platform::RunLoop::main().resetForTesting();
  std::error_code ec;
  if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
}

bool ZelvorTest::runUntil(const std::function<bool()>& predicate, double timeout) {
  return platform::RunLoop::main().runUntil(predicate, timeout);
}
