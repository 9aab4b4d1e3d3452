/*
 * Passes a URL to the desktop's default handler through GIO's asynchronous launch and reports the
 * outcome to an optional callback once GLib's main context delivers it.
 */
#include "platform/clients/DesktopUrlOpener.h"

#include "platform/foundation/Log.h"

#include <gio/gio.h>

#include <cstdlib>
#include <memory>

namespace clients {

namespace {

// A variable that is set but empty counts as absent.
bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

bool DesktopUrlOpener::hasDesktopSession() { return named("WAYLAND_DISPLAY") || named("DISPLAY"); }

void DesktopUrlOpener::open(const std::string& url, std::function<void(bool)> done) {
  // GLib's C callback carries a single pointer, so the callback is moved to the heap. The
  // completion lambda takes ownership in a unique_ptr, which frees it on success and failure
  // alike.
  auto* pending = new std::function<void(bool)>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      url.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool)>> finish(static_cast<std::function<void(bool)>*>(data));
        GError* error = nullptr;
        bool launched = g_app_info_launch_default_for_uri_finish(result, &error);
        if (!launched) {
          // The error's text may quote the address: only its kind goes to the console.
          platform::Log::linef("desktop: the outside URL could not be opened (%s)",
                               error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_SUPPORTED
                                   ? "no handler for its scheme"
                                   : "the handler did not start");
        }
        if (error) g_error_free(error);
        if (*finish) (*finish)(launched);
      },
      pending);
}

}  // namespace clients
