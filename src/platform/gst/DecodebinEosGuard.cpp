#include "platform/gst/DecodebinEosGuard.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

namespace {

struct Input {
  GstPad* pad = nullptr;  // not owned: the entry lives no longer than the pad's probe
  bool started = false;   // a stream started on it (an unused pad takes no part)
  bool passed = false;    // its first buffer (or gap) went in since the stream started
  bool open = false;      // something went in after that: decodebin3 has finished with the first one
  GstEvent* held = nullptr;
};

struct Guard {
  std::mutex mutex;
  std::vector<Input> inputs;

  ~Guard() {
    for (auto& i : inputs)
      if (i.held) gst_event_unref(i.held);
  }

  Input& find(GstPad* pad) {
    for (auto& i : inputs)
      if (i.pad == pad) return i;
    inputs.push_back(Input{pad});
    return inputs.back();
  }

  void forget(GstPad* pad) {
    for (auto it = inputs.begin(); it != inputs.end(); ++it)
      if (it->pad == pad) {
        if (it->held) gst_event_unref(it->held);
        inputs.erase(it);
        return;
      }
  }

  // An input that may still pass its first buffer, other than `except`.
  bool anyStillClosed(const Input* except) const {
    for (const auto& i : inputs)
      if (&i != except && i.started && !i.open && !i.held) return true;
    return false;
  }

  // Takes every held end of stream (with its pad) out, to be sent without the lock.
  std::vector<std::pair<GstPad*, GstEvent*>> takeHeld(const Input* except) {
    std::vector<std::pair<GstPad*, GstEvent*>> out;
    for (auto& i : inputs)
      if (&i != except && i.held) {
        out.emplace_back(GST_PAD(gst_object_ref(i.pad)), i.held);
        i.held = nullptr;
      }
    return out;
  }
};

using GuardRef = std::shared_ptr<Guard>;

void deleteGuardRef(gpointer p) { delete static_cast<GuardRef*>(p); }

void sendHeld(std::vector<std::pair<GstPad*, GstEvent*>> held) {
  for (auto& [pad, event] : held) {
    gst_pad_send_event(pad, event);  // takes the event
    gst_object_unref(pad);
  }
}

GstPadProbeReturn sinkProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  Guard& g = **static_cast<GuardRef*>(data);
  std::vector<std::pair<GstPad*, GstEvent*>> release;
  GstPadProbeReturn ret = GST_PAD_PROBE_OK;
  {
    std::lock_guard lock(g.mutex);
    Input& in = g.find(pad);
    bool firstData = false;
    if (info->type & (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST)) {
      firstData = true;
    } else if (GstEvent* ev = GST_PAD_PROBE_INFO_EVENT(info)) {
      switch (GST_EVENT_TYPE(ev)) {
        case GST_EVENT_STREAM_START:
        case GST_EVENT_FLUSH_STOP:
          // decodebin3 forgets the input's end here; so do we, and the input starts over.
          if (in.held) gst_event_unref(in.held);
          in.held = nullptr;
          in.started = true;
          in.passed = in.open = false;
          return GST_PAD_PROBE_OK;
        case GST_EVENT_GAP:
          firstData = true;
          break;
        case GST_EVENT_EOS:
          if (!in.held && g.anyStillClosed(&in)) {
            in.held = gst_event_ref(ev);
            return GST_PAD_PROBE_DROP;
          }
          // No input can pass a first buffer any more: the held ends go first, in their order.
          release = g.takeHeld(&in);
          break;
        default:
          break;
      }
    }
    if (in.passed) in.open = true;
    if (firstData) in.passed = true;
    if (in.open && !release.size() && !g.anyStillClosed(nullptr)) release = g.takeHeld(nullptr);
  }
  sendHeld(std::move(release));
  return ret;
}

void watchPad(GstPad* pad, const GuardRef& guard) {
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SINK) return;
  gst_pad_add_probe(pad,
                    GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                    GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                    sinkProbe, new GuardRef(guard), deleteGuardRef);
}

void onPadAdded(GstElement*, GstPad* pad, gpointer data) { watchPad(pad, *static_cast<GuardRef*>(data)); }

void onPadRemoved(GstElement*, GstPad* pad, gpointer data) {
  Guard& g = **static_cast<GuardRef*>(data);
  std::lock_guard lock(g.mutex);
  g.forget(pad);
}

}  // namespace

void DecodebinEosGuard::attach(GstElement* decodebin) {
  GstElementFactory* f = gst_element_get_factory(decodebin);
  if (!f || std::strcmp(GST_OBJECT_NAME(f), "decodebin3") != 0) return;
  auto guard = std::make_shared<Guard>();
  GstIterator* it = gst_element_iterate_sink_pads(decodebin);
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    watchPad(GST_PAD(g_value_get_object(&item)), guard);
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  auto notify = GClosureNotify(+[](gpointer p, GClosure*) { deleteGuardRef(p); });
  g_signal_connect_data(decodebin, "pad-added", G_CALLBACK(onPadAdded), new GuardRef(guard), notify, GConnectFlags(0));
  g_signal_connect_data(decodebin, "pad-removed", G_CALLBACK(onPadRemoved), new GuardRef(guard), notify,
                        GConnectFlags(0));
}

}  // namespace media
