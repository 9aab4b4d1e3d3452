#pragma once
// Where a pipeline's decoded sound goes (MediaEngine::audioOutput()): a fakesink that keeps the clock and drops
// the samples, or the desktop's sound server. A desktop sink is tried before it is used: one that cannot open
// (no server, no sound card) gives way to the next, and in the end to the fakesink, so that a machine without
// sound still plays every item.

#include "platform/media/MediaEngine.h"

#include <string>
#include <vector>

#include <gst/gst.h>

namespace media {

// A floating element in the NULL state, for playbin's "audio-sink". Opens devices to try them: the pipeline
// worker's thread, never the main one.
GstElement* makeAudioSink(AudioOutput output);
// The first of `factories` that exists and opens (reaches READY, then is closed again), else a fakesink.
GstElement* firstOpeningAudioSink(const std::vector<std::string>& factories);
// The sinks a desktop run tries, in order: the sound server's (PulseAudio, or PipeWire's PulseAudio service),
// then ALSA's default device.
const std::vector<std::string>& desktopAudioSinks();

}  // namespace media
