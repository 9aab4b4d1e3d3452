/*
 * Turns Avahi's service events into Device reports and losses. A start thread builds the poll, the
 * client and the browser in that order and sets the poll running last; from then on browsed() asks
 * for a resolver for each new service, and resolved() reports what it answers. stop() joins the
 * start thread before anything is freed, and ending the poll waits for Avahi's thread, so stop()
 * must not be called from `started`, `found` or `lost`.
 */
#include "platform/cast/DnsSdBrowser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include "platform/foundation/ThreadName.h"

#include <map>
#include <mutex>

namespace cast {

struct DnsSdBrowser::Impl {
  AvahiThreadedPoll* poll = nullptr;
  AvahiClient* client = nullptr;
  AvahiServiceBrowser* browser = nullptr;
  Found found;
  Lost lost;
  // A removal event carries the service name but no TXT record, so the id reported earlier has to
  // be kept here to name the lost device.
  std::map<std::string, std::string> idsByName;  // service name -> device id (Avahi's thread only)

  static std::string txt(AvahiStringList* list, const char* key) {
    AvahiStringList* item = avahi_string_list_find(list, key);
    if (!item) return {};
    char* k = nullptr;
    char* v = nullptr;
    std::string out;
    // An entry without "=" has a null value and gives an empty string, as an absent key does. Key
    // and value are copies allocated by Avahi, hence avahi_free for both.
    if (avahi_string_list_get_pair(item, &k, &v, nullptr) == 0 && v) out = v;
    avahi_free(k);
    avahi_free(v);
    return out;
  }

  static void resolved(AvahiServiceResolver* r, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                       const char* name, const char*, const char*, const char*, const AvahiAddress* address,
                       uint16_t port, AvahiStringList* txtList, AvahiLookupResultFlags, void* data) {
    auto* self = static_cast<Impl*>(data);
    if (event == AVAHI_RESOLVER_FOUND && address) {
      char text[AVAHI_ADDRESS_STR_MAX];
      avahi_address_snprint(text, sizeof text, address);
      Device d;
      d.deviceId = txt(txtList, "id");
      if (d.deviceId.empty()) d.deviceId = name;
      d.friendlyName = txt(txtList, "fn");
      if (d.friendlyName.empty()) d.friendlyName = name;
      d.modelName = txt(txtList, "md");
      d.host = text;
      d.port = port;
      self->idsByName[name] = d.deviceId;
      self->found(d);
    }
    // Each resolver serves for one event and is freed here, after a failure too; a service that
    // can't be resolved is simply not reported.
    avahi_service_resolver_free(r);
  }

  static void browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                      const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data) {
    auto* self = static_cast<Impl*>(data);
    if (event == AVAHI_BROWSER_NEW) {
      avahi_service_resolver_new(self->client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                                 AvahiLookupFlags(0), resolved, self);
    } else if (event == AVAHI_BROWSER_REMOVE) {
      // A service that was not resolved has no entry, so its removal is not passed on.
      auto it = self->idsByName.find(name);
      if (it != self->idsByName.end()) {
        self->lost(it->second);
        self->idsByName.erase(it);
      }
    }
  }
};

DnsSdBrowser::DnsSdBrowser() : impl_(std::make_unique<Impl>()) {}
DnsSdBrowser::~DnsSdBrowser() { stop(); }

void DnsSdBrowser::start(const std::string& serviceType, Found found, Lost lost, std::function<void(bool)> started) {
  stop();
  // The callbacks are set before the thread exists, and stop() has ended any earlier browsing, so
  // no other thread reads them while they change.
  impl_->found = std::move(found);
  impl_->lost = std::move(lost);
  starting_ = std::thread([this, serviceType, started = std::move(started)] {
    platform::nameThisThread("cast-dnssd");
    startNow(serviceType, started);
  });
}

void DnsSdBrowser::startNow(const std::string& serviceType, const std::function<void(bool)>& started) {
  auto fail = [&] {
    freeAll();
    if (started) started(false);
  };
  impl_->poll = avahi_threaded_poll_new();
  if (!impl_->poll) return fail();
  int error = 0;
  // Without AVAHI_CLIENT_NO_FAIL the call fails at once when no daemon is on the bus: nothing is retried.
  impl_->client = avahi_client_new(avahi_threaded_poll_get(impl_->poll), AvahiClientFlags(0), nullptr, nullptr, &error);
  if (!impl_->client) return fail();
  impl_->browser = avahi_service_browser_new(impl_->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, serviceType.c_str(),
                                             nullptr, AvahiLookupFlags(0), Impl::browsed, impl_.get());
  if (!impl_->browser || avahi_threaded_poll_start(impl_->poll) < 0) return fail();
  if (started) started(true);
}

void DnsSdBrowser::stop() {
  if (starting_.joinable()) starting_.join();
  freeAll();
}

void DnsSdBrowser::freeAll() {
  // The poll thread is stopped first so that no callback runs while its objects are freed. The
  // browser goes before the client that owns it, and the poll last because the client uses it. The
  // null checks let a start that failed halfway, or a second stop(), pass through here.
  if (impl_->poll) avahi_threaded_poll_stop(impl_->poll);
  if (impl_->browser) avahi_service_browser_free(impl_->browser);
  if (impl_->client) avahi_client_free(impl_->client);
  if (impl_->poll) avahi_threaded_poll_free(impl_->poll);
  impl_->browser = nullptr;
  impl_->client = nullptr;
  impl_->poll = nullptr;
  impl_->idsByName.clear();
}

}  // namespace cast
