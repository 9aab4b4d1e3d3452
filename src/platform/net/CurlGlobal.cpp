/*
 * Runs libcurl's global initialisation once per process, even when several threads call.
 */
#include "platform/net/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace net {

void ensureCurlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace net
