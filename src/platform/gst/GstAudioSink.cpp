#include "platform/gst/GstAudioSink.h"

#include "platform/foundation/Log.h"

#include <atomic>

namespace media {

namespace {

GstElement* makeFakeSink() {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  // Clocked like a device would be, so that video and the position keep the media's pace.
  g_object_set(sink, "sync", TRUE, nullptr);
  return sink;
}

// Whether a sink opens its device or server: the NULL to READY change is where audio sinks open it.
bool opens(GstElement* sink) {
  bool opened = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
  // Closed again either way: the pipeline opens it itself when it starts, and an element left open would
  // keep its connection past a pipeline that never starts.
  gst_element_set_state(sink, GST_STATE_NULL);
  return opened;
}

}  // namespace

const std::vector<std::string>& desktopAudioSinks() {
  static const std::vector<std::string> sinks{"pulsesink", "alsasink"};
  return sinks;
}

GstElement* firstOpeningAudioSink(const std::vector<std::string>& factories) {
  for (const auto& name : factories) {
    GstElement* sink = gst_element_factory_make(name.c_str(), nullptr);
    if (!sink) continue;
    gst_object_ref_sink(sink);
    if (opens(sink)) {
      // Handed on floating, as a new element would be: playbin takes the reference.
      g_object_force_floating(G_OBJECT(sink));
      return sink;
    }
    gst_object_unref(sink);
  }
  // Said once a run: a machine without sound says it on every item otherwise.
  static std::atomic<bool> told{false};
  if (!told.exchange(true)) platform::Log::line("media: no sound output opens; sound is dropped");
  return makeFakeSink();
}

GstElement* makeAudioSink(AudioOutput output) {
  if (output == AudioOutput::Desktop) return firstOpeningAudioSink(desktopAudioSinks());
  return makeFakeSink();
}

}  // namespace media
