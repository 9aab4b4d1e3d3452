/*
 * Translates GStreamer failures into platform errors and picks out the bus messages that change
 * how a failure is read. Nothing is remembered between calls: an unanswered request shows up in
 * its own message before the error, so the caller has to carry that fact over to mapGstError in
 * the context.
 */
#include "platform/gst/GstErrors.h"

#include "platform/gst/GstSourceGuard.h"

namespace media {

// A null `err` gives code -11800 with "Unknown error" and no userInfo; so does any unmatched
// domain, but with its own text and userInfo.
platform::Error mapGstError(const GError* err, const std::string& debug, GstErrorContext context) {
  std::string text = err && err->message ? err->message : "Unknown error";
  long code = -11800;
  std::string domain = "AVFoundationErrorDomain";
  if (err && err->domain == GstSourceGuard::errorDomain()) {
    domain = platform::kUrlErrorDomain;
    code = kUrlErrorUnsupportedUrl;
  } else if (err && err->domain == GST_RESOURCE_ERROR) {
    if (err->code == GST_RESOURCE_ERROR_NOT_FOUND) {
      domain = platform::kUrlErrorDomain;
      code = -1100;
    } else if (err->code == GST_RESOURCE_ERROR_OPEN_READ || err->code == GST_RESOURCE_ERROR_READ) {
      domain = platform::kUrlErrorDomain;
      code = platform::kUrlErrorCannotConnectToHost;
    }
  } else if (err && err->domain == GST_STREAM_ERROR) {
    // Tested before `segment`, so with both flags set the connection failure wins.
    if (context.unanswered && err->code == GST_STREAM_ERROR_FAILED) {
      // The HTTP source of this GStreamer tells of a refused or unroutable connection only as "Internal
      // data stream error." after a reply with status 0.
      domain = platform::kUrlErrorDomain;
      code = platform::kUrlErrorCannotConnectToHost;
      text = "Could not connect to the server.";
    } else {
      if (err->code == GST_STREAM_ERROR_TYPE_NOT_FOUND || err->code == GST_STREAM_ERROR_DEMUX ||
          err->code == GST_STREAM_ERROR_FORMAT || err->code == GST_STREAM_ERROR_WRONG_TYPE ||
          err->code == GST_STREAM_ERROR_CODEC_NOT_FOUND || (context.segment && err->code == GST_STREAM_ERROR_FAILED))
        code = -11828;  // cannot open: not a format we read
      // Comes after the format check so that it can override it: a demux error whose debug text
      // holds "404" leaves with -1100, not -11828.
      if (debug.find("404") != std::string::npos) {
        domain = platform::kUrlErrorDomain;
        code = -1100;
      }
    }
  }
  platform::Error e = platform::Error::make(domain, code, text);
  if (err) {
    e.userInfo["GStreamerDomain"] = g_quark_to_string(err->domain);
    e.userInfo["GStreamerCode"] = err->code;
  }
  return e;
}

GstElement* enclosingHlsDemuxer(GstObject* element) {
  // Starts at the element itself, so a demuxer finds itself; isDemuxerEarlyEnd relies on that.
  for (GstObject* o = element; o; o = GST_OBJECT_PARENT(o)) {
    if (!GST_IS_ELEMENT(o)) continue;
    GstElementFactory* f = gst_element_get_factory(GST_ELEMENT(o));
    if (f && g_str_has_prefix(GST_OBJECT_NAME(f), "hlsdemux")) return GST_ELEMENT(o);
  }
  return nullptr;
}

bool isUnansweredRequest(GstMessage* message) {
  if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT) return false;
  const GstStructure* s = gst_message_get_structure(message);
  guint status = 0;
  // `status` starts at 0, so the field must really have been read: a missing one would otherwise
  // pass for no reply.
  return s && gst_structure_has_name(s, "http-headers") && gst_structure_get_uint(s, "http-status-code", &status) &&
         status == 0;
}

bool isDemuxerEarlyEnd(GstMessage* message) {
  if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) return false;
  // Holds only when the demuxer itself posted the error, not an element inside it.
  if (enclosingHlsDemuxer(GST_MESSAGE_SRC(message)) != GST_ELEMENT(GST_MESSAGE_SRC(message))) return false;
  const GstStructure* details = nullptr;
  // `details` stays owned by the message, and null when the error carries none.
  gst_message_parse_error_details(message, &details);
  guint status = 0;
  return details && gst_structure_get_uint(details, "http-status-code", &status) && status == 200;
}

}  // namespace media
