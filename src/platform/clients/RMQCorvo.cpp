/*
 * Builds layout requests and turns their replies into typed modules and tiles.
 * requestLayoutModuleParams joins the service address with the text from queryFor, and on each
 * subscription sends a GET whose JSON goes to RMQLayout::fromDocument. That reader walks the
 * modules and hands each tile to tileFromDocument, which passes video tiles on to
 * RMQVideoTile::fromDocument. The small readers at the top turn a missing or mistyped member into
 * nullopt, so one bad value costs only itself and not the layout.
 */
#include "platform/clients/RMQCorvo.h"

#include "platform/clients/RMQConfigurationManager.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpSessionManager.h"

namespace clients {

namespace {
// Whole numbers are accepted as text too, so an id served as 42 reads as "42". Fractions, booleans
// and null read as absent.
std::optional<std::string> text(const platform::Value& object, const char* key) {
  const platform::Value* v = platform::find(object, key);
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<long>());
  return std::nullopt;
}

std::optional<double> number(const platform::Value& object, const char* key) {
  const platform::Value* v = platform::find(object, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// A fractional number is cut towards zero, so 7.9 reads as 7. Digits served as text, such as "7",
// are not parsed and read as absent.
std::optional<long> integer(const platform::Value& object, const char* key) {
  const platform::Value* v = platform::find(object, key);
  if (!v) return std::nullopt;
  if (v->is_number_integer()) return v->get<long>();
  if (v->is_number_float()) return static_cast<long>(v->get<double>());
  return std::nullopt;
}

// The formatter is kept per thread: it is built on a thread's first use, reused afterwards and
// never shared between two threads.
std::optional<platform::Date> isoDate(const platform::Value& object, const char* key) {
  auto t = text(object, key);
  if (!t) return std::nullopt;
  // A zone field reads "Z" as well as "+01:00" and "+0100".
  thread_local platform::DateFormatter formatter("yyyy-MM-dd'T'HH:mm:ssZ", platform::Locale::posix(),
                                                 platform::TimeZone::utc());
  return formatter.dateFromString(*t);
}

std::shared_ptr<RMQTile> tileFromDocument(const platform::Value& tile) {
  std::string type = platform::stringOr(tile, "type");
  std::shared_ptr<RMQTile> out;
  if (type == "video") out = RMQVideoTile::fromDocument(tile);
  // Every type other than "video" lands here. The type and the raw object are set below for both
  // kinds, so callers can still inspect a tile that has no class of its own.
  if (!out) out = std::make_shared<RMQTile>();
  out->type = type;
  out->raw = tile;
  return out;
}
}  // namespace

std::shared_ptr<RMQVideoTile> RMQVideoTile::fromDocument(const platform::Value& tile) {
  if (!tile.is_object()) return nullptr;
  auto out = std::make_shared<RMQVideoTile>();
  out->type = platform::stringOr(tile, "type");
  out->raw = tile;
  out->title = text(tile, "title");
  if (const platform::Value* images = platform::find(tile, "images"); images && images->is_array()) {
    for (const auto& image : *images) {
      // Entries that are not objects are dropped, while an object without an assetURL still adds
      // an image with an empty optional. Positions in images can therefore differ from those in
      // the served list, and the URL has to be checked before use.
      if (image.is_object()) out->images.push_back(RMQImage{text(image, "assetURL")});
    }
  }
  // The video pointer stays null when this member is missing or not an object, and the same holds
  // for show inside it. Readers of a tile must check both before following them.
  if (const platform::Value* video = platform::find(tile, "video"); video && video->is_object()) {
    auto v = std::make_shared<RMQVideo>();
    v->id = text(*video, "id");
    v->title = text(*video, "title");
    v->airTime = isoDate(*video, "airTime");
    v->episodeNumber = integer(*video, "episodeNumber");
    v->duration = number(*video, "duration");
    if (const platform::Value* show = platform::find(*video, "show"); show && show->is_object()) {
      v->show = std::make_shared<RMQShow>();
      v->show->title = text(*show, "title");
      v->show->prefix = text(*show, "prefix");
    }
    out->video = std::move(v);
  }
  return out;
}

std::shared_ptr<RMQLayout> RMQLayout::fromDocument(const platform::Value& document) {
  if (!document.is_object()) return nullptr;
  auto layout = std::make_shared<RMQLayout>();
  if (const platform::Value* t = platform::find(document, "type"); t && t->is_string()) layout->type = t->get<std::string>();
  const platform::Value* modules = platform::find(document, "modules");
  // Here modules stays nullopt, which differs from a served empty list: "modules": [] gives a
  // present vector with no elements.
  if (!modules || !modules->is_array()) return layout;
  std::vector<std::shared_ptr<RMQLayoutModule>> out;
  for (const platform::Value& m : *modules) {
    if (!m.is_object()) continue;
    std::string type = platform::stringOr(m, "type");
    std::shared_ptr<RMQLayoutModule> module;
    // The type is compared exactly, so "Menu" would become a plain module.
    if (type == "menu") {
      module = std::make_shared<RMQMenu>();
    } else if (type == "tilegroup") {
      auto group = std::make_shared<RMQTileGroup>();
      group->title = text(m, "title");
      group->playlistID = text(m, "playlistID");
      if (const platform::Value* tiles = platform::find(m, "tiles"); tiles && tiles->is_array()) {
        for (const auto& tile : *tiles) {
          if (tile.is_object()) group->tiles.push_back(tileFromDocument(tile));
        }
      }
      module = group;
    } else {
      module = std::make_shared<RMQLayoutModule>();
    }
    // These members belong to the base class, so they are filled in once, after the branch has
    // picked the concrete type. The id follows the same rule as text(): 17 becomes "17", and other
    // kinds leave it unset.
    module->type = type;
    if (const platform::Value* id = platform::find(m, "id")) {
      if (id->is_string()) module->id = id->get<std::string>();
      else if (id->is_number_integer()) module->id = std::to_string(id->get<long>());
    }
    module->raw = m;
    out.push_back(std::move(module));
  }
  layout->modules = std::move(out);
  return layout;
}

// The four layout fields are sent even when they are empty or 0; the others go out only when set.
// A module type set to 0 counts as set and sends moduletype=0, whereas an empty module id sends no
// moduleid.
std::string RMQCorvo::queryFor(const RMQLayoutParams& params, const RMQLayoutModuleParams& moduleParams) {
  platform::UrlQuery q{{"brand", params.brand},
                       {"device", params.device},
                       {"authlevel", std::to_string(params.authLevel)},
                       {"type", std::to_string(params.type)}};
  if (params.playlistId) q.add("playlistid", *params.playlistId);
  if (params.videoId) q.add("videoid", *params.videoId);
  if (!moduleParams.id.empty()) q.add("moduleid", moduleParams.id);
  if (moduleParams.type) q.add("moduletype", std::to_string(*moduleParams.type));
  if (moduleParams.size) q.add("size", std::to_string(*moduleParams.size));
  return q.encoded();
}

RMQCorvo::LayoutObservable RMQCorvo::requestLayoutModuleParams(const RMQLayoutParams& params,
                                                               const RMQLayoutModuleParams& moduleParams) const {
  // Address and query are copied into the observable, so it does not depend on this object's
  // lifetime. A later setLayoutServiceURL affects only observables requested after it.
  std::optional<std::string> base = layoutServiceUrl_;
  std::string query = queryFor(params, moduleParams);
  return LayoutObservable::create([base, query](std::shared_ptr<platform::Subscriber<std::shared_ptr<RMQLayout>>> s) {
    // A missing address is reported to the subscriber, not to the caller of the request method.
    // Code 2 tells it apart from an unreadable reply, which has code 1, and there is no task to
    // cancel.
    if (!base || base->empty()) {
      s->onError(platform::Error::make(kLayoutErrorDomain, 2, "no layout service"));
      return platform::Disposable();
    }
    auto task = net::HttpSessionManager::manager()->GET(
        appendQuery(*base, query), platform::Value::object(),
        [s](const std::shared_ptr<net::SessionDataTask>& task, const net::ResponseObject& object) {
          const platform::Value* doc = object.json();
          auto layout = doc ? RMQLayout::fromDocument(*doc) : nullptr;
          if (!layout) {
            platform::Error e = platform::Error::make(kLayoutErrorDomain, 1, "unreadable layout");
            e.response = task->response();
            s->onError(e);
            return;
          }
          s->onNext(layout);
          s->onCompleted();
        },
        [s](const std::shared_ptr<net::SessionDataTask>&, const platform::Error& error) { s->onError(error); });
    return platform::Disposable([task] {
      if (task) task->cancel();
    });
  });
}

}  // namespace clients
