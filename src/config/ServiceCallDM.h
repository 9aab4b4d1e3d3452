#pragma once
// The build's codes (network, platform, brand, generic brand) from the service properties and the
// screen, and the source of configuration observables.

#include "config/BaseDataModel.h"
#include "platform/clients/Observable.h"
#include "platform/clients/RMQConfigurationManager.h"
#include "platform/foundation/Observable.h"

#include <memory>
#include <optional>
#include <string>

class ServiceCallDM : public BaseDataModel, public BaseDataModelDelegate {
 public:
  ServiceCallDM();
  static std::shared_ptr<ServiceCallDM> init();

  // Computed once per process (the registry's reset computes them again).
  static std::string getPlatformCode();
  static std::optional<std::string> getNetworkCode();
  static std::optional<std::string> getVersion();
  static long getBrand();
  static long genericBrand();
  static std::optional<std::string> brandName();

  std::string configURL() const;
  using ConfigObservable = clients::Observable<std::shared_ptr<clients::RMQConfiguration>>;
  // A new request of the configuration library, wrapped with this model's dispose bag.
  std::shared_ptr<ConfigObservable> configObservable();

  platform::DisposeBag& disposeBag() { return disposeBag_; }
  clients::RMQConfigurationManager& configManager() { return configManager_; }

 private:
  platform::DisposeBag disposeBag_;
  clients::RMQConfigurationManager configManager_;
};
