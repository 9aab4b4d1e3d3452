#pragma once
// One receiver as discovery reports it.

#include <string>

namespace cast {

struct Device {
  std::string deviceId;      // stable id: the DNS-SD "id" record, or "address:port" for a configured receiver
  std::string friendlyName;  // what the user sees
  std::string modelName;
  std::string host;          // IP literal
  int port = 8009;
};

// "address:port", "[v6address]:port" or a bare address (port 8009); false when it is neither.
bool parseReceiverAddress(const std::string& text, std::string& host, int& port);

}  // namespace cast
