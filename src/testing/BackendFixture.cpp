/*
 * Starts an in-process back end around each test and gives the test its data files and request
 * log. The folder chosen in SetUp decides everything after it: the services serve it, and the JSON
 * helpers read and write the same one. Writing is allowed only when that folder is the test's own
 * copy.
 */
#include "ZelvorSourceDir.h"
#include "testing/BackendFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

void BackendTest::SetUp() {
  ZelvorTest::SetUp();
  data_ = ZELVOR_SOURCE_DIR "/backend/data";
  if (editableData_) {
    // The copy lies in the directory the base SetUp has just made, so that call must come first;
    // the base TearDown removes the copy with it.
    std::string copy = dataDir() + "/backend-data";
    std::filesystem::copy(data_, copy, std::filesystem::copy_options::recursive);
    data_ = copy;
  }
  services_ = std::make_unique<backend::Services>(data_);
  // Reply times (geolocation) follow the manual clock's start, so that clock checks agree with them.
  services_->setFixedTime(kStartDate);
  ASSERT_GT(services_->start(0), 0) << "the back end could not bind a port";
}

void BackendTest::TearDown() {
  // Null when SetUp threw before making the services. They stop before the base TearDown deletes
  // the folder they may be serving.
  if (services_) services_->stop();
  services_.reset();
  ZelvorTest::TearDown();
}

platform::Value BackendTest::readJson(const std::string& relativePath) const {
  std::ifstream in(data_ + "/" + relativePath);
  return platform::Value::parse(in);
}

platform::Value BackendTest::servedConfiguration(const std::string& network) const {
  std::ifstream in(data_ + "/" + network + "/config.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string doc = text.str();
  const std::string base = baseUrl();
  // The search resumes after the inserted address: with a mark at 10 and a base of 21 characters
  // it goes on from 31, so inserted text is not searched again.
  for (size_t at = doc.find("{base}"); at != std::string::npos; at = doc.find("{base}", at + base.size()))
    doc.replace(at, 6, base);
  return platform::Value::parse(doc);
}

void BackendTest::writeJson(const std::string& relativePath, const platform::Value& value) const {
  if (!editableData_) {
    ADD_FAILURE() << "the tree's own back-end data is read-only; make the fixture with editable data";
    return;
  }
  std::ofstream(data_ + "/" + relativePath) << value.dump(2);
}

void BackendTest::editJson(const std::string& relativePath, const std::function<void(platform::Value&)>& edit) const {
  platform::Value value = readJson(relativePath);
  edit(value);
  writeJson(relativePath, value);
}

std::vector<backend::RequestRecord> BackendTest::requestsTo(const std::string& prefix) const {
  std::vector<backend::RequestRecord> out;
  for (auto& r : services_->requests())
    if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
  return out;
}
