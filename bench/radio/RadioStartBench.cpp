// Time from a tap on the radio to the first audio buffer its stream's decoder puts out, against the stand-in
// back end on loopback, in one run with GStreamer's own measure:
//
// - tap to sound: RadioPlayer::toggleRadio (the more list's row and the tab item call it): the playlist
//   download, the player on the playlist's stream address, until the media layer's audio decoder has put out
//   its first buffer;
// - playbin alone: a bare playbin3 on the same stream address with a fake audio sink, until its audio
//   decoder's first buffer.
//
// The last line prints the radio's mean over playbin's.

#include "common/RoadBench.h"
#include "platform/gst/GstEngine.h"
#include "radio/RadioPlayer.h"

#include <gst/gst.h>

#include <atomic>
#include <cstring>

namespace {

using road_bench::services;
using road_bench::timeSteps;

constexpr const char* kPlaybinAlone = road_bench::kMediaAlone;

// Seconds from the tap to the first decoded audio buffer, or -1.
double tapToSound() {
  auto radio = RadioPlayer::sharedInstance();
  const auto before = media::decodedAudioBufferCount();
  auto start = std::chrono::steady_clock::now();
  radio->toggleRadio();
  bool heard = platform::RunLoop::main().runUntil([&] { return media::decodedAudioBufferCount() > before; }, 30);
  auto end = std::chrono::steady_clock::now();
  // Straight to a full stop (no fade-out), and a moment for the pipeline to go.
  radio->toggleRadio();
  platform::RunLoop::main().runUntil([&] { return !radio->player() && !radio->isLoading(); }, 5);
  radio->stopRadio();
  platform::RunLoop::main().runUntil([] { return false; }, 0.3);
  return heard ? std::chrono::duration<double>(end - start).count() : -1;
}

// Seconds from PLAYING to the first buffer a bare playbin3's audio decoder puts out (the same point the radio
// is measured at), or -1.
double playbinFirstBuffer(const std::string& url) {
  GstElement* playbin = gst_element_factory_make("playbin3", nullptr);
  if (!playbin) return -1;
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  g_object_set(sink, "sync", TRUE, nullptr);
  GstElement* video = gst_element_factory_make("fakesink", nullptr);
  g_object_set(playbin, "uri", url.c_str(), "audio-sink", sink, "video-sink", video, nullptr);
  std::atomic<bool> got{false};
  g_signal_connect(playbin, "deep-element-added",
                   G_CALLBACK(+[](GstBin*, GstBin*, GstElement* element, gpointer flag) {
                     GstElementFactory* f = gst_element_get_factory(element);
                     const gchar* klass = f ? gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_KLASS) : nullptr;
                     if (!klass || !std::strstr(klass, "Decoder") || !std::strstr(klass, "Audio")) return;
                     GstPad* src = gst_element_get_static_pad(element, "src");
                     if (!src) return;
                     gst_pad_add_probe(
                         src, GST_PAD_PROBE_TYPE_BUFFER,
                         [](GstPad*, GstPadProbeInfo*, gpointer flag) {
                           static_cast<std::atomic<bool>*>(flag)->store(true);
                           return GST_PAD_PROBE_OK;
                         },
                         flag, nullptr);
                     gst_object_unref(src);
                   }),
                   &got);
  auto start = std::chrono::steady_clock::now();
  gst_element_set_state(playbin, GST_STATE_PLAYING);
  bool ok = platform::RunLoop::main().runUntil([&] { return got.load(); }, 30);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  gst_element_set_state(playbin, GST_STATE_NULL);
  gst_object_unref(playbin);
  return ok ? s : -1;
}

void BM_TapToSound(benchmark::State& state) {
  road_bench::configureOnce();
  if (tapToSound() < 0) {  // warms the road once
    state.SkipWithError("no decoded audio within 30 s");
    return;
  }
  timeSteps(state, "tap to sound", "no decoded audio within 30 s", tapToSound);
}

void BM_PlaybinFirstBuffer(benchmark::State& state) {
  road_bench::configureOnce();
  const std::string url = services().baseUrl() + "/media/radio/stream.mp3";
  playbinFirstBuffer(url);
  timeSteps(state, kPlaybinAlone, "no audio buffer within 30 s", [&] { return playbinFirstBuffer(url); });
}

}  // namespace

BENCHMARK(BM_TapToSound)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybinFirstBuffer)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return road_bench::runAndPrintRatios(argc, argv); }
