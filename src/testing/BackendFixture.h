#pragma once
// Test fixture with the stand-in back end running in-process on an ephemeral port: every test gets a
// fresh back end (empty request log, no faults) over the tree's backend/data, or over a writable copy of
// it when the test changes what the back end answers.

#include "backend/Services.h"
#include "platform/foundation/Value.h"
#include "testing/ZelvorTest.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The content type of a form posted to the back end.
inline constexpr const char* kForm = "application/x-www-form-urlencoded";

class BackendTest : public ZelvorTest {
 protected:
  explicit BackendTest(bool editableData = false) : editableData_(editableData) {}
  void SetUp() override;
  void TearDown() override;

  backend::Services& services() { return *services_; }
  std::string baseUrl() const { return services_->baseUrl(); }
  // The logged requests whose path starts with prefix, oldest first.
  std::vector<backend::RequestRecord> requestsTo(const std::string& prefix) const;

  // The folder the back end serves; only a fixture made with editable data may write into it.
  const std::string& dataFolder() const { return data_; }
  platform::Value readJson(const std::string& relativePath) const;
  // A brand's configuration as this back end serves it: its "{base}" marks name this back end's address.
  platform::Value servedConfiguration(const std::string& network = "004") const;
  void writeJson(const std::string& relativePath, const platform::Value& value) const;
  void editJson(const std::string& relativePath, const std::function<void(platform::Value&)>& edit) const;

 private:
  bool editableData_;
  std::string data_;
  std::unique_ptr<backend::Services> services_;
};
