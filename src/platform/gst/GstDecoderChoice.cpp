#include "platform/gst/GstDecoderChoice.h"

#include <gst/gst.h>

namespace media {

namespace {

struct Choice {
  const char* lean;    // installed: ranked above every other decoder of its format
  const char* libav;   // otherwise this one plays the format
};

constexpr Choice kChoices[] = {
    {"openh264dec", "avdec_h264"},
    {"faad", "avdec_aac"},
};

bool isRegistered(const char* name) {
  GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), name);
  if (!feature) return false;
  gst_object_unref(feature);
  return true;
}

}  // namespace

void preferLeanDecoders() {
  for (const Choice& c : kChoices) {
    // The registry knows a feature without loading its plugin, so the lookup costs no library.
    if (GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), c.lean)) {
      gst_plugin_feature_set_rank(feature, GST_RANK_PRIMARY + 1);
      gst_object_unref(feature);
    }
  }
}

std::vector<std::string> preferredDecoders() {
  std::vector<std::string> names;
  for (const Choice& c : kChoices) names.emplace_back(isRegistered(c.lean) ? c.lean : c.libav);
  return names;
}

}  // namespace media
