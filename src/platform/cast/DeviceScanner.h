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

namespace platform {
class Timer;
}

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
  // Configured receivers are probed again this often (seconds, on the run loop's clock) while re-probing is
  // on, so that one switched on later is listed and one switched off is dropped; 0: only when a scan starts.
  double reprobeInterval = 15.0;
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
  // Whether configured receivers are probed again at the interval while scanning (on by default); the
  // connection turns it off while a receiver is connected.
  void setReprobing(bool on);
  bool isReprobing() const { return reprobing_; }
  const std::vector<Device>& devices() const { return devices_; }

  // Whether a DNS-SD daemon answered when the scan started; known a moment later (it is asked off the main
  // loop).
  bool dnsSdKnown() const { return dnsSdKnown_; }
  bool dnsSdAvailable() const { return dnsSdAvailable_; }

 private:
  // `again`: a configured receiver probed again within the scan, which reports only what changed.
  void probe(const Device& candidate, bool again = false);
  void probeConfiguredReceivers(bool again);
  void reprobe();
  void updateReprobeTimer();
  void reapProbes();
  void probed(const Device& device, bool available, unsigned generation, bool again);
  void lost(const std::string& deviceId, unsigned generation);
  void joinProbes();
  void browserStarted(bool available, unsigned generation);
  void endBrowser();

  std::string applicationId_;
  DeviceScannerOptions options_;
  std::vector<std::weak_ptr<DeviceScannerListener>> listeners_;
  std::vector<Device> devices_;
  struct Probe {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Probe> probes_;
  std::vector<std::string> probing_;  // device ids whose probe has not reported yet
  std::shared_ptr<platform::Timer> reprobeTimer_;
  bool reprobing_ = true;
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
