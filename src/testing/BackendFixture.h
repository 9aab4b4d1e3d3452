#pragma once
// Test fixture with the stand-in back end running in-process on an ephemeral port: every test gets a
// fresh back end (empty request log, no faults) over the tree's backend/data.

#include "backend/Services.h"
#include "testing/ZelvorTest.h"

#include <memory>
#include <string>

class BackendTest : public ZelvorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  backend::Services& services() { return *services_; }
  std::string baseUrl() const { return services_->baseUrl(); }

 private:
  std::unique_ptr<backend::Services> services_;
};
