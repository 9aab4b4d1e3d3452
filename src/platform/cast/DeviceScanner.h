#pragma once
// Finds receivers that can run one receiver application: the configured list ("address:port" entries, for
// networks without multicast and for tests) and, when an Avahi daemon answers on the system bus, DNS-SD
// browsing of "_googlecast._tcp". Each candidate is probed (TLS, its certificate pinned, then the
// application's availability asked); only those that answer "available" are reported. Reports arrive on the
// main thread.

#include "platform/cast/Device.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cast {

class CertificatePins;
class DnsSdBrowser;

class DeviceScannerListener {
 public:
  virtual ~DeviceScannerListener() = default;
  virtual void deviceDidComeOnline(const Device&) {}
  virtual void deviceDidChange(const Device&) {}
  virtual void deviceDidGoOffline(const Device&) {}
};

struct DeviceScannerOptions {
  std::vector<std::string> staticReceivers;
  bool dnsSd = true;
  double probeTimeout = 5.0;
  std::shared_ptr<CertificatePins> pins;  // the data directory's store when null
};

class DeviceScanner : public std::enable_shared_from_this<DeviceScanner> {
 public:
  DeviceScanner(std::string applicationId, DeviceScannerOptions options);
  ~DeviceScanner();

  void addListener(std::weak_ptr<DeviceScannerListener> listener);
  void removeListener(const DeviceScannerListener* listener);
  void startScan();
  void stopScan();
  bool isScanning() const { return scanning_; }
  const std::vector<Device>& devices() const { return devices_; }

  // Whether a DNS-SD daemon answered when the scan started; known a moment later (it is asked off the main
  // loop).
  bool dnsSdKnown() const { return dnsSdKnown_; }
  bool dnsSdAvailable() const { return dnsSdAvailable_; }

 private:
  void probe(const Device& candidate);
  void probed(const Device& device, bool available, unsigned generation);
  void lost(const std::string& deviceId, unsigned generation);
  void joinProbes();
  void browserStarted(bool available, unsigned generation);
  void endBrowser();

  std::string applicationId_;
  DeviceScannerOptions options_;
  std::vector<std::weak_ptr<DeviceScannerListener>> listeners_;
  std::vector<Device> devices_;
  std::vector<std::thread> probes_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::unique_ptr<DnsSdBrowser> browser_;
  unsigned generation_ = 0;
  bool scanning_ = false;
  bool dnsSdKnown_ = false;
  bool dnsSdAvailable_ = false;
};

// Asks one receiver, on the calling thread, whether it can run the application. Blocks up to `timeout`.
bool probeApplicationAvailability(const Device& device, const std::string& applicationId, double timeout,
                                  CertificatePins& pins, const std::atomic<bool>* cancel);

}  // namespace cast
