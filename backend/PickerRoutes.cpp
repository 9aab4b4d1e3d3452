// The provider pickers' side of the back end: the artwork above the in-context picker (GET /picker, data in
// signin/picker.json), and the media the pickers show: the providers' logos and the picker artwork drawn at
// build time (tools/picker-images.cpp, under /media/providers/ and /media/picker/) and the intro clip
// (scripts/media/make-signin-clips, under /media/clips/).
#include "backend/ServicesImpl.h"

namespace backend {

namespace {

bool isDeviceCode(const std::string& device) {
  return device == "003_1" || device == "003_2" || device == "002" || device == "002_2";
}

}  // namespace

void registerPickerRoutes(Router& s) {
  auto& impl = s.impl;
  {
    std::lock_guard<std::mutex> lock(impl.mutex);
#ifdef ZELVOR_PICKER_MEDIA_DIR
    impl.mediaDirs.push_back(ZELVOR_PICKER_MEDIA_DIR);
#endif
#ifdef ZELVOR_SIGNIN_MEDIA_DIR
    impl.mediaDirs.push_back(ZELVOR_SIGNIN_MEDIA_DIR);
#endif
  }

  // Artwork for the content a signed-out viewer tapped: by link type ("video", "game", "show", ...), else the
  // data's default. The object id is only checked for presence: every video of a kind shares its artwork.
  s.Get("/picker", [&impl](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    auto brands = impl.readJson("brands.json");
    std::string network = queryValue(q, "brand");
    if (!brands || !brands->is_object() || network.empty() || !brands->contains(network))
      return replyError(res, 404, "unknown brand");
    if (!isDeviceCode(queryValue(q, "device"))) return replyError(res, 400, "unknown device");
    if (queryValue(q, "id").empty()) return replyError(res, 400, "missing id");
    auto data = impl.readJson("signin/picker.json");
    if (!data || !data->is_object()) return replyError(res, 404, "no data");
    std::string type = queryValue(q, "type");
    const platform::Value* byType = platform::find(*data, "byType");
    const platform::Value* reply = byType && byType->is_object() ? platform::find(*byType, type) : nullptr;
    if (!reply) reply = platform::find(*data, "default");
    if (!reply) return replyError(res, 404, "no data");
    replyJson(res, impl.withBase(*reply));
  });
}

}  // namespace backend
