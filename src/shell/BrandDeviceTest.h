#pragma once
// Fixture of the tests that look at one brand on one device: use(brand, tablet) switches both, and the
// phone profile comes back after each test.

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Screen.h"
#include "testing/ZelvorTest.h"

class BrandDeviceTest : public ZelvorTest {
 protected:
  // Brand 0 is "zev", 1 "zqv", 2 "zsp".
  void use(long brand, bool tablet) {
    static const char* kBrands[] = {"zev", "zqv", "zsp"};
    platform::Singletons::resetForTesting();
    platform::Bundle::setMainBrand(kBrands[brand]);
    ui::Device::useProfile(tablet ? ui::DeviceProfile::tablet() : ui::DeviceProfile::phone(),
                           ui::InterfaceOrientation::Portrait);
  }
  void TearDown() override {
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    ZelvorTest::TearDown();
  }
};
