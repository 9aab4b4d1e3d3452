/*
 * Builds the JSON requests of the media namespace and turns the receiver's answers into a
 * MediaStatus. Requests draw their ids from one counter; a load's id is remembered so that the
 * status carrying it can be reported as that load's completion. Incoming messages pass a type
 * check before handle() stores their status, and the delegate is told after that. Play, pause,
 * stop and seek need the session id of a stored status, so they send nothing until one has
 * arrived.
 */
#include "platform/cast/MediaControlChannel.h"

#include "platform/cast/CastErrors.h"
#include "platform/cast/CastFrame.h"
#include "platform/cast/MessageFields.h"
#include "platform/cast/TlsLink.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace cast {
namespace {

constexpr int kTvShowMetadataType = 2;

// Nullopt stands for absent and for any type other than string, so callers choose their own
// default with value_or.
std::optional<std::string> text(const platform::Value& v, const char* key) {
  auto* p = platform::find(v, key);
  if (p && p->is_string()) return p->get<std::string>();
  return std::nullopt;
}

double number(const platform::Value& v, const char* key, double fallback = 0) {
  auto* p = platform::find(v, key);
  return p && p->is_number() ? p->get<double>() : fallback;
}

// The first member this channel reads that has another type than expected; empty when the message can be read.
std::string mistypedMember(const platform::Value& j) {
  std::string wrong = mistypedField(j, {{"type", FieldKind::String}, {"requestId", FieldKind::Number},
                                        {"status", FieldKind::Array}, {"reason", FieldKind::String}});
  const platform::Value* list = platform::find(j, "status");
  // Only the first entry is checked because handle() reads no other. An empty list is valid: it
  // says that there is no media session.
  if (!wrong.empty() || !list || !list->is_array() || list->empty()) return wrong;
  const platform::Value& s = (*list)[0];
  if (!s.is_object()) return "status";
  // The prefix makes the result a path for the log line: [{"playerState": 5}] gives
  // "status.playerState".
  wrong = mistypedField(s, {{"mediaSessionId", FieldKind::Number}, {"playerState", FieldKind::String},
                            {"idleReason", FieldKind::String}, {"currentTime", FieldKind::Number},
                            {"playbackRate", FieldKind::Number}, {"media", FieldKind::Object}},
                        "status.");
  if (!wrong.empty()) return wrong;
  if (const platform::Value* media = platform::find(s, "media"); media && media->is_object())
    return mistypedField(*media, {{"contentId", FieldKind::String}, {"streamType", FieldKind::String},
                                  {"contentType", FieldKind::String}, {"duration", FieldKind::Number},
                                  {"metadata", FieldKind::Object}},
                         "status.media.");
  return {};
}

}  // namespace

// Lists just the texts that are set, the title first; images are not counted as a key.
std::vector<std::string> MediaMetadata::allKeys() const {
  std::vector<std::string> keys;
  if (title) keys.push_back("title");
  if (seriesTitle) keys.push_back("seriesTitle");
  return keys;
}

MediaControlChannel::MediaControlChannel() : Channel(kNamespaceMedia) {}

// The match is exact and case-sensitive. Any other text, including the empty one handle() passes
// when the member is absent, gives Unknown.
MediaPlayerState MediaControlChannel::playerStateFromText(const std::string& t) {
  if (t == "IDLE") return MediaPlayerState::Idle;
  if (t == "PLAYING") return MediaPlayerState::Playing;
  if (t == "PAUSED") return MediaPlayerState::Paused;
  if (t == "BUFFERING") return MediaPlayerState::Buffering;
  if (t == "LOADING") return MediaPlayerState::Loading;
  return MediaPlayerState::Unknown;
}

platform::Value MediaControlChannel::mediaInformationJson(const MediaInformation& m) {
  platform::Value j{{"contentId", m.contentId},
                    {"streamType", m.streamType == MediaStreamType::Live ? "LIVE" : "BUFFERED"},
                    {"contentType", m.contentType}};
  if (m.metadata) {
    platform::Value md{{"metadataType", kTvShowMetadataType}};
    // Unset texts are left out instead of being sent empty, so mediaInformationFromJson() reads
    // them back as unset.
    if (m.metadata->title) md["title"] = *m.metadata->title;
    if (m.metadata->seriesTitle) md["seriesTitle"] = *m.metadata->seriesTitle;
    platform::Value images = platform::Value::array();
    for (auto& i : m.metadata->images) images.push_back({{"url", i.url}, {"width", i.width}, {"height", i.height}});
    md["images"] = images;
    j["metadata"] = md;
  }
  // Zero means that the duration is not known; the member is then omitted, and reading it back
  // gives 0 again.
  if (m.streamDuration > 0) j["duration"] = m.streamDuration;
  if (!m.customData.is_null()) j["customData"] = m.customData;
  return j;
}

std::optional<MediaInformation> MediaControlChannel::mediaInformationFromJson(const platform::Value& j) {
  // Anything but an object gives nullopt; within an object each missing member falls back to a
  // default, so a partial description is still accepted.
  if (!j.is_object()) return std::nullopt;
  MediaInformation m;
  m.contentId = text(j, "contentId").value_or("");
  // Only the exact text "LIVE" makes a live stream; a missing or unfamiliar type is treated as
  // buffered.
  m.streamType = text(j, "streamType").value_or("") == "LIVE" ? MediaStreamType::Live : MediaStreamType::Buffered;
  m.contentType = text(j, "contentType").value_or("");
  m.streamDuration = number(j, "duration");
  if (auto* md = platform::find(j, "metadata"); md && md->is_object()) {
    MediaMetadata meta;
    meta.title = text(*md, "title");
    meta.seriesTitle = text(*md, "seriesTitle");
    if (auto* images = platform::find(*md, "images"); images && images->is_array()) {
      for (auto& i : *images) {
        if (!i.is_object()) continue;
        // The sizes are clamped while still doubles, since converting one outside the range of
        // long is undefined: -5 becomes 0 and 1e12 becomes 1e9.
        meta.images.push_back({text(i, "url").value_or(""), static_cast<long>(std::clamp(number(i, "width"), 0.0, 1e9)),
                               static_cast<long>(std::clamp(number(i, "height"), 0.0, 1e9))});
      }
    }
    m.metadata = meta;
  }
  if (auto* c = platform::find(j, "customData")) m.customData = *c;
  return m;
}

// Adds the members that the session commands share to `extra`, which must be an object; seek
// passes its position in it. The session id is that of the last status, so a command sent after a
// new status addresses the new session.
void MediaControlChannel::command(const char* type, platform::Value extra) {
  if (!status_) return;  // no media session to command
  extra["type"] = type;
  extra["mediaSessionId"] = status_->mediaSessionId;
  extra["requestId"] = nextRequestId();
  sendTextMessage(extra.dump());
}

void MediaControlChannel::loadMedia(const MediaInformation& media, bool autoplay, double playPosition) {
  // The id is stored before sending so that the answer can be matched. A later load overwrites it,
  // and a status answering the earlier one then no longer counts as a completed load.
  loadRequest_ = nextRequestId();
  platform::Value j{{"type", "LOAD"}, {"requestId", loadRequest_}, {"media", mediaInformationJson(media)},
                    {"autoplay", autoplay}, {"currentTime", playPosition}};
  platform::Error error;
  if (!sendTextMessage(j.dump(), &error)) {
    // A load that could not be sent gets no answer from the receiver, so the failure is reported
    // from here, before loadMedia() returns.
    if (auto d = delegate_.lock()) d->mediaControlChannelRequestDidFail(*this, error);
  }
}

void MediaControlChannel::play() { command("PLAY"); }
void MediaControlChannel::pause() { command("PAUSE"); }
void MediaControlChannel::stop() {
  // An idle receiver has nothing to stop; asking would only bring another idle status.
  if (status_ && status_->playerState == MediaPlayerState::Idle) return;
  command("STOP");
}
void MediaControlChannel::seekToTimeInterval(double position) { command("SEEK", {{"currentTime", position}}); }

void MediaControlChannel::requestStatus() {
  // Asks without a session id, so unlike the commands it also works before the first status has
  // arrived.
  sendTextMessage(platform::Value{{"type", "GET_STATUS"}, {"requestId", nextRequestId()}}.dump());
}

double MediaControlChannel::approximateStreamPosition() const {
  if (!status_) return 0;
  double p = status_->streamPosition;
  // With 10 s reported at run-loop time 100 and rate 1, a call at 103 gives 13; a duration of 12
  // then caps it at 12. In the other states, buffering included, the reported position stands
  // still. An unknown duration (0) sets no cap.
  if (status_->playerState == MediaPlayerState::Playing)
    p += (platform::RunLoop::main().now() - status_->statusTime) * status_->playbackRate;
  if (status_->mediaInformation && status_->mediaInformation->streamDuration > 0)
    p = std::min(p, status_->mediaInformation->streamDuration);
  return std::max(0.0, p);
}

void MediaControlChannel::didReceiveTextMessage(const std::string& t) {
  platform::JsonLimits limits;
  limits.maxDepth = kMaxJsonDepth;
  auto j = platform::parseJson(t, limits);
  if (!j || !j->is_object()) return;  // the device manager closes the connection on these
  handle(*j);
}

void MediaControlChannel::didReceiveMessage(const std::string& text, const platform::Value* parsed) {
  // A message the caller has already parsed is not parsed again; null means that only the text is
  // at hand.
  if (!parsed) return didReceiveTextMessage(text);
  if (parsed->is_object()) handle(*parsed);
}

void MediaControlChannel::handle(const platform::Value& message) {
  const platform::Value* j = &message;
  // Checked before any state is touched, so a message with one wrong member leaves the stored
  // status as it was.
  if (const std::string wrong = mistypedMember(*j); !wrong.empty()) {
    platform::Log::line("Cast: dropped a media message whose \"" + wrong + "\" is of an unexpected type.");
    return;
  }
  auto d = delegate_.lock();
  const std::string type = text(*j, "type").value_or("");
  if (type == "MEDIA_STATUS") {
    auto* list = platform::find(*j, "status");
    if (!list || !list->is_array()) return;
    if (list->empty()) {
      // An empty list ends the session: later commands are dropped until another status arrives.
      // The delegate is still told, at the end of the branch.
      status_.reset();
    } else {
      const auto& s = (*list)[0];
      MediaStatus st;
      // Clamped before the conversion: a double out of a long's range has no defined conversion.
      st.mediaSessionId = static_cast<long>(std::clamp(number(s, "mediaSessionId"), -1e15, 1e15));
      st.playerState = playerStateFromText(text(s, "playerState").value_or(""));
      st.idleReason = text(s, "idleReason").value_or("");
      st.streamPosition = number(s, "currentTime");
      st.playbackRate = number(s, "playbackRate", 1);
      // Taken from the same clock that approximateStreamPosition() reads, since that method
      // subtracts the two.
      st.statusTime = platform::RunLoop::main().now();
      if (auto* media = platform::find(s, "media"))
        st.mediaInformation = mediaInformationFromJson(*media);
      else if (status_ && status_->mediaSessionId == st.mediaSessionId)
        st.mediaInformation = status_->mediaInformation;  // the receiver leaves out what did not change
      // Compared with the old status, so it must be worked out before status_ is replaced. It is
      // true when media information appears where none was held.
      const bool metadataChanged = st.mediaInformation && (!status_ || !status_->mediaInformation);
      status_ = st;
      // Ids start at 1, so 0 can mean that no load is waiting. A status without a requestId reads
      // as 0 and must not match that.
      const bool answersLoad = number(*j, "requestId") == static_cast<double>(loadRequest_) && loadRequest_ != 0;
      if (d && answersLoad) {
        // Cleared before the call, so a delegate that starts another load from the callback keeps
        // the new id.
        loadRequest_ = 0;
        d->mediaControlChannelDidCompleteLoad(*this, st.mediaSessionId);
      }
      if (d && metadataChanged) d->mediaControlChannelDidUpdateMetadata(*this);
    }
    if (d) d->mediaControlChannelDidUpdateStatus(*this);
  } else if (type == "LOAD_FAILED" || type == "LOAD_CANCELLED" || type == "INVALID_REQUEST") {
    // Without a reason the message type stands in, as in "The receiver refused the request
    // (LOAD_FAILED)."
    if (d) d->mediaControlChannelRequestDidFail(*this, castError(kErrorReceiverFault, "The receiver refused the request (" +
                                                                              text(*j, "reason").value_or(type) + ")."));
  }
}

}  // namespace cast
