#pragma once
// The content library: layout requests with layout and module parameters.
//
// Request: GET <layout service URL> with the query fields "brand", "device", "authlevel", "type" of the
// layout parameters, "playlist" and "video" when set, and "moduleid", "moduletype", "modulesize" of the
// module parameters when set. The reply is a JSON object whose "modules" list holds module objects; a
// module whose "type" is "menu" becomes an RMQMenu, "tilegroup" an RMQTileGroup, any other an
// RMQLayoutModule. A tile group's tiles are read the same way: a tile whose "type" is "video" becomes an
// RMQVideoTile, any other a plain RMQTile. A layout whose "modules" is missing or not a list has no
// modules (nullopt). Values of the wrong kind read as absent; nothing in a reply makes the reading fail.

#include "platform/foundation/Date.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clients {

inline constexpr const char* kLayoutErrorDomain = "RMQCorvo";

struct RMQLayoutParams {
  static RMQLayoutParams initWithBrandDeviceAuthLevelType(std::string brand, std::string device, long authLevel,
                                                         long type) {
    RMQLayoutParams p;
    p.brand = std::move(brand);
    p.device = std::move(device);
    p.authLevel = authLevel;
    p.type = type;
    return p;
  }
  void setPlaylistID(std::string id) { playlistId = std::move(id); }
  void setVideoID(std::string id) { videoId = std::move(id); }

  std::string brand, device;
  long authLevel = 0;
  long type = 0;
  std::optional<std::string> playlistId, videoId;
};

struct RMQLayoutModuleParams {
  static RMQLayoutModuleParams initWithIdAuthLevel(std::string id, long authLevel) {
    RMQLayoutModuleParams p;
    p.id = std::move(id);
    p.authLevel = authLevel;
    return p;
  }
  void setType(long t) { type = t; }
  void setSize(long s) { size = s; }

  std::string id;
  long authLevel = 0;
  std::optional<long> type, size;
};

class RMQLayoutModule {
 public:
  virtual ~RMQLayoutModule() = default;
  std::string type;
  std::optional<std::string> id;
  platform::Value raw;  // the module object as served
};

class RMQMenu : public RMQLayoutModule {};

struct RMQImage {
  std::optional<std::string> assetURL;
};

class RMQShow {
 public:
  std::optional<std::string> title, prefix;
};

class RMQVideo {
 public:
  std::optional<std::string> id, title;
  std::optional<platform::Date> airTime;  // served as ISO 8601 text
  std::optional<long> episodeNumber;
  std::optional<double> duration;  // seconds
  std::shared_ptr<RMQShow> show;
};

class RMQTile {
 public:
  virtual ~RMQTile() = default;
  std::string type;
  platform::Value raw;  // the tile object as served
};

class RMQVideoTile : public RMQTile {
 public:
  std::optional<std::string> title;
  std::vector<RMQImage> images;
  std::shared_ptr<RMQVideo> video;

  // A "video" tile object as served; nullptr when it is not an object.
  static std::shared_ptr<RMQVideoTile> fromDocument(const platform::Value& tile);
};

class RMQTileGroup : public RMQLayoutModule {
 public:
  std::optional<std::string> title;
  std::optional<std::string> playlistID;
  std::vector<std::shared_ptr<RMQTile>> tiles;
};

struct RMQLayout {
  std::optional<std::string> type;
  std::optional<std::vector<std::shared_ptr<RMQLayoutModule>>> modules;

  // Reads a layout reply; nullptr when it is not a JSON object.
  static std::shared_ptr<RMQLayout> fromDocument(const platform::Value& document);
};

class RMQCorvo {
 public:
  using LayoutObservable = platform::Observable<std::shared_ptr<RMQLayout>>;

  // The layout service to ask; the application sets it from its configuration before each request.
  void setLayoutServiceURL(std::optional<std::string> url) { layoutServiceUrl_ = std::move(url); }
  const std::optional<std::string>& layoutServiceURL() const { return layoutServiceUrl_; }

  // A cold observable: each subscription sends one request and delivers one layout, or an error (also
  // when no layout service is known).
  LayoutObservable requestLayoutModuleParams(const RMQLayoutParams& params,
                                             const RMQLayoutModuleParams& moduleParams) const;

  static std::string queryFor(const RMQLayoutParams& params, const RMQLayoutModuleParams& moduleParams);

 private:
  std::optional<std::string> layoutServiceUrl_;
};

}  // namespace clients
