#include "platform/clients/RMQCorvo.h"

#include "platform/clients/RMQConfigurationManager.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpSessionManager.h"

namespace clients {

std::shared_ptr<RMQLayout> RMQLayout::fromDocument(const platform::Value& document) {
  if (!document.is_object()) return nullptr;
  auto layout = std::make_shared<RMQLayout>();
  if (const platform::Value* t = platform::find(document, "type"); t && t->is_string()) layout->type = t->get<std::string>();
  const platform::Value* modules = platform::find(document, "modules");
  if (!modules || !modules->is_array()) return layout;
  std::vector<std::shared_ptr<RMQLayoutModule>> out;
  for (const platform::Value& m : *modules) {
    if (!m.is_object()) continue;
    std::string type = platform::stringOr(m, "type");
    std::shared_ptr<RMQLayoutModule> module;
    if (type == "menu") {
      module = std::make_shared<RMQMenu>();
    } else if (type == "tilegroup") {
      auto group = std::make_shared<RMQTileGroup>();
      if (const platform::Value* title = platform::find(m, "title"); title && title->is_string()) {
        group->title = title->get<std::string>();
      }
      if (const platform::Value* tiles = platform::find(m, "tiles"); tiles && tiles->is_array()) group->tiles = *tiles;
      module = group;
    } else {
      module = std::make_shared<RMQLayoutModule>();
    }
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

std::string RMQCorvo::queryFor(const RMQLayoutParams& params, const RMQLayoutModuleParams& moduleParams) {
  platform::UrlQuery q{{"brand", params.brand},
                       {"device", params.device},
                       {"authlevel", std::to_string(params.authLevel)},
                       {"type", std::to_string(params.type)}};
  if (params.playlistId) q.add("playlist", *params.playlistId);
  if (params.videoId) q.add("video", *params.videoId);
  if (!moduleParams.id.empty()) q.add("moduleid", moduleParams.id);
  if (moduleParams.type) q.add("moduletype", std::to_string(*moduleParams.type));
  if (moduleParams.size) q.add("modulesize", std::to_string(*moduleParams.size));
  return q.encoded();
}

RMQCorvo::LayoutObservable RMQCorvo::requestLayoutModuleParams(const RMQLayoutParams& params,
                                                               const RMQLayoutModuleParams& moduleParams) const {
  std::optional<std::string> base = layoutServiceUrl_;
  std::string query = queryFor(params, moduleParams);
  return LayoutObservable::create([base, query](std::shared_ptr<platform::Subscriber<std::shared_ptr<RMQLayout>>> s) {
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
