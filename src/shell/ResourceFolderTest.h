#pragma once
// Fixture of the tests that need image files in the bundle: a brand folder of their own under the test's
// data directory, with small PNGs written on request. The real resources folder comes back after each test.

#include "platform/foundation/Bitmap.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Renderer.h"
#include "testing/ZelvorTest.h"

#include <cstdint>
#include <filesystem>
#include <string>

class ResourceFolderTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    root_ = dataDir() + "/resources";
    std::filesystem::create_directories(root_ + "/zev");
    std::filesystem::create_directories(root_ + "/common");
    platform::Paths::setResourcesDirectory(root_);
    platform::Bundle::setMainBrand("zev");
    platform::Singletons::resetForTesting();
  }
  void TearDown() override {
    platform::Paths::setResourcesDirectory("");
    ZelvorTest::TearDown();
  }
  // A solid PNG of width x height pixels in the brand folder.
  void writeImage(const std::string& file, int width = 4, int height = 4, std::uint32_t argb = 0xff336699) {
    platform::Bitmap b;
    b.width = width;
    b.height = height;
    b.stride = width * 4;
    b.pixels.resize(size_t(b.stride) * size_t(height));
    for (int i = 0; i < width * height; ++i) reinterpret_cast<std::uint32_t*>(b.pixels.data())[i] = argb;
    ui::Renderer::writePng(b, root_ + "/zev/" + file);
  }
  void writeFile(const std::string& file, const std::string& content) {
    FILE* f = std::fopen((root_ + "/zev/" + file).c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};
