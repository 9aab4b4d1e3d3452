#pragma once
// A player's pipeline made by the asset's key probe (GstSourceProbe.cpp) instead of fake sinks, and handed,
// prerolled, to the player that then plays the same asset (GstEngine.cpp): the stream is opened, demuxed and
// its first picture decoded once instead of twice. Part of the GStreamer backend.

#include "platform/media/MediaEngine.h"

#include <gst/gst.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace media {

class GstPreparedPipeline : public PreparedSource {
 public:
  // The pipeline a player makes for `url` (its sinks for the sound output in force now, its probes and
  // guards), not yet started; null when playbin3 is missing.
  static std::shared_ptr<GstPreparedPipeline> make(const std::string& url);
  // A pipeline no player took goes to the disposer, as a released player's does.
  ~GstPreparedPipeline() override;

  GstElement* pipeline() const { return pipeline_; }
  // What the probe reads off the bus that the player needs later: the bitrates the streams announce (its
  // access log) and the sources whose requests went unanswered (its errors).
  void noteMessage(GstMessage* message);
  // The pipeline prerolled: it may be handed over. Failed: it is settled, nothing to hand over.
  void setPrerolled() { prerolled_ = settled_ = true; }
  void setFailed() { settled_ = true; }

  // For the engine (GstEngine.cpp): whether a player of `url` may take it over now, and the taking.
  bool usableFor(const std::string& url) const;
  GstElement* takePipeline();
  const std::shared_ptr<void>& state() const { return state_; }  // the engine's record of the pipeline
  const std::map<std::string, unsigned>& bitrates() const { return bitrates_; }
  const std::set<const GstObject*>& unanswered() const { return unanswered_; }

  GstPreparedPipeline(GstElement* pipeline, std::shared_ptr<void> state, std::string url, AudioOutput output)
      : pipeline_(pipeline), state_(std::move(state)), url_(std::move(url)), output_(output) {}
  GstPreparedPipeline(const GstPreparedPipeline&) = delete;
  GstPreparedPipeline& operator=(const GstPreparedPipeline&) = delete;

 private:
  GstElement* pipeline_;
  std::shared_ptr<void> state_;
  std::string url_;
  AudioOutput output_;
  bool prerolled_ = false;
  bool settled_ = false;  // prerolled or failed (the disposer's word)
  std::map<std::string, unsigned> bitrates_;
  std::set<const GstObject*> unanswered_;  // compared by identity only, while the pipeline lives
};

// The bitrate a TAG message announces for its element, into `bitrates` by element name.
void noteAnnouncedBitrate(GstMessage* message, std::map<std::string, unsigned>& bitrates);

}  // namespace media
