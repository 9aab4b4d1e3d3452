// The desktop's sound server through its client library, in the module zelvor-sound.so: only a run with a
// desktop window follows the sound server, so the client library and what it links (about twenty libraries)
// stay out of every other run's start. The context runs on the GLib default main context, which the main run
// loop pumps, so every callback arrives on the main thread and no call waits for the server.
#include "platform/media/DesktopAudioRoute.h"

#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>

#include <cstring>

namespace media {

namespace {

bool textContains(const char* text, const char* part) { return text && std::strstr(text, part) != nullptr; }

std::string sinkProperty(const pa_proplist* list, const char* key) {
  const char* v = list ? pa_proplist_gets(list, key) : nullptr;
  return v ? v : "";
}

AudioSink sinkOf(const pa_sink_info& i) {
  AudioSink s;
  s.name = i.name ? i.name : "";
  s.description = i.description ? i.description : s.name;
  s.network = (i.flags & PA_SINK_NETWORK) != 0;
  std::string api = sinkProperty(i.proplist, "device.api");
  s.raop = api == "raop" || textContains(i.driver, "raop") || s.name.rfind("raop", 0) == 0;
  s.network = s.network || s.raop;
  s.bluetooth = api == "bluez5" || sinkProperty(i.proplist, "device.bus") == "bluetooth";
  if (i.active_port)
    s.headphones = i.active_port->type == PA_DEVICE_PORT_TYPE_HEADPHONES || textContains(i.active_port->name, "headphones");
  return s;
}

class PulseAudioServer final : public AudioServer {
 public:
  ~PulseAudioServer() override {
    if (context_) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_set_subscribe_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_) pa_glib_mainloop_free(loop_);
  }

  void start(std::function<void(const AudioServerState&)> changed, std::function<void(std::string)> unavailable) override {
    changed_ = std::move(changed);
    unavailable_ = std::move(unavailable);
    loop_ = pa_glib_mainloop_new(nullptr);
    context_ = loop_ ? pa_context_new(pa_glib_mainloop_get_api(loop_), "zelvor") : nullptr;
    if (!context_) return fail("the sound server's client cannot start");
    pa_context_set_state_callback(context_, &PulseAudioServer::onState, this);
    // No autospawn: a machine without a sound server has no route to find.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      fail(std::string("no sound server: ") + pa_strerror(pa_context_errno(context_)));
  }

  void moveToSink(const std::string& name) override {
    if (!ready_) return;
    // The server moves every stream that follows the default to the new default.
    if (auto* op = pa_context_set_default_sink(context_, name.c_str(), nullptr, nullptr)) pa_operation_unref(op);
  }

 private:
  pa_glib_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool ready_ = false, failed_ = false;
  std::function<void(const AudioServerState&)> changed_;
  std::function<void(std::string)> unavailable_;
  AudioServerState pending_;
  int outstanding_ = 0;
  bool again_ = false;

  void fail(const std::string& why) {
    if (failed_) return;
    failed_ = true;
    ready_ = false;
    if (unavailable_) unavailable_(why);
  }

  static void onState(pa_context* c, void* self) {
    auto* me = static_cast<PulseAudioServer*>(self);
    switch (pa_context_get_state(c)) {
      case PA_CONTEXT_READY:
        me->ready_ = true;
        pa_context_set_subscribe_callback(c, &PulseAudioServer::onEvent, me);
        if (auto* op = pa_context_subscribe(c, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                                            nullptr, nullptr))
          pa_operation_unref(op);
        me->refresh();
        break;
      case PA_CONTEXT_FAILED:
        me->fail(std::string("no sound server: ") + pa_strerror(pa_context_errno(c)));
        break;
      case PA_CONTEXT_TERMINATED:
        me->fail("the sound server closed the connection");
        break;
      default:
        break;
    }
  }

  static void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* self) {
    static_cast<PulseAudioServer*>(self)->refresh();
  }

  // One server-info and one sink-list question at a time; a change during them asks once more afterwards.
  void refresh() {
    if (!ready_) return;
    if (outstanding_ > 0) {
      again_ = true;
      return;
    }
    pending_ = {};
    outstanding_ = 2;
    if (auto* op = pa_context_get_server_info(context_, &PulseAudioServer::onServerInfo, this)) pa_operation_unref(op);
    else outstanding_--;
    if (auto* op = pa_context_get_sink_info_list(context_, &PulseAudioServer::onSinkInfo, this)) pa_operation_unref(op);
    else outstanding_--;
    if (outstanding_ == 0) fail("the sound server does not answer");
  }

  void answered() {
    if (--outstanding_ > 0) return;
    if (again_) {
      again_ = false;
      refresh();
      return;
    }
    if (changed_) changed_(pending_);
  }

  static void onServerInfo(pa_context*, const pa_server_info* info, void* self) {
    auto* me = static_cast<PulseAudioServer*>(self);
    if (info && info->default_sink_name) me->pending_.defaultSink = info->default_sink_name;
    me->answered();
  }

  static void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self) {
    auto* me = static_cast<PulseAudioServer*>(self);
    if (eol) return me->answered();
    if (info) me->pending_.sinks.push_back(sinkOf(*info));
  }
};

}  // namespace

}  // namespace media

// The module's entry: a new client of the desktop's sound server, owned by the caller.
extern "C" media::AudioServer* zelvor_sound_server() { return new media::PulseAudioServer(); }
