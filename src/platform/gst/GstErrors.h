#pragma once
// GStreamer errors as the application sees them. Part of the GStreamer backend; the application never
// includes it.

#include "platform/foundation/Error.h"

#include <gst/gst.h>

#include <string>

namespace media {

// The URL domain's "unsupported URL": media from the web named an address it may not open.
inline constexpr long kUrlErrorUnsupportedUrl = -1002;

struct GstErrorContext {
  // The error came from the HLS demuxer while it read a segment: its data failed to parse (not media we read).
  bool segment = false;
  // The element posting it had sent a request that got no reply at all (nothing listening, no route): the
  // HTTP source then reports only a generic stream error.
  bool unanswered = false;
};

// Missing resources and connection failures in the URL domain, refused addresses as unsupported URLs, the
// rest as media errors; the library's own text is kept as the description. userInfo carries
// "GStreamerDomain" and "GStreamerCode".
platform::Error mapGstError(const GError* err, const std::string& debug, GstErrorContext context = {});

// The HLS demuxer holding `element`, or `element` itself (no reference taken); nullptr when none.
GstElement* enclosingHlsDemuxer(GstObject* element);

// An "http-headers" message telling of a request that got no reply (status 0): the next error of the
// element that posted it is a connection failure.
bool isUnansweredRequest(GstMessage* message);

// An error the HLS demuxer posts with every download of the stream answered (HTTP 200 in its details): on
// GStreamer 1.22.0 a short playlist read to its end before the demuxer has exposed its outputs fails this
// way ("Couldn't download fragments", the text of a missing segment), under load on a fast network. A
// segment cut short looks the same. Worth one more opening before readiness; a missing segment (404) is not.
bool isDemuxerEarlyEnd(GstMessage* message);

}  // namespace media
