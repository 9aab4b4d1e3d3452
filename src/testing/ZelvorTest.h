#pragma once
// Base fixture of every test: a fresh manual clock, a temporary data directory and reset singletons.

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <string>

class ZelvorTest : public ::testing::Test {
 protected:
  // 2026-06-01 12:00:00 UTC: a fixed start so that date-dependent code is repeatable.
  static constexpr double kStartDate = 1780315200.0;

  void SetUp() override;
  void TearDown() override;

  platform::ManualClock& clock() { return *clock_; }
  void advance(double seconds) { clock_->advance(seconds); }
  // Runs the loop (real I/O) until the predicate holds or the timeout passes.
  bool runUntil(const std::function<bool()>& predicate, double timeout = 5.0);
  const std::string& dataDir() const { return dataDir_; }

 private:
  platform::ManualClock* clock_ = nullptr;
  std::string dataDir_;
};
