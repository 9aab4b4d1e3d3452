#include "ZelvorSourceDir.h"
#include "testing/BackendFixture.h"

void BackendTest::SetUp() {
  ZelvorTest::SetUp();
  services_ = std::make_unique<backend::Services>(ZELVOR_SOURCE_DIR "/backend/data");
  // Reply times (geolocation) follow the manual clock's start, so that clock checks agree with them.
  services_->setFixedTime(kStartDate);
  ASSERT_GT(services_->start(0), 0) << "the back end could not bind a port";
}

void BackendTest::TearDown() {
  if (services_) services_->stop();
  services_.reset();
  ZelvorTest::TearDown();
}
