#pragma once
// Inner state of Services, shared by the files that register its routes. Not part of the API.

#include "backend/Services.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace backend {

// Both device kinds of the platform codes: "003_1" and "003_2" are phones, "002" and "002_2" tablets.
enum class DeviceKind { Phone, Tablet };

inline bool isPlatformCode(const std::string& device) {
  return device == "003_1" || device == "003_2" || device == "002" || device == "002_2";
}

inline DeviceKind kindOf(const std::string& device) {
  return device.rfind("002", 0) == 0 ? DeviceKind::Tablet : DeviceKind::Phone;
}

// Registers routes with the server, each wrapped so that the request is recorded (body included) and its
// route's fault applied before the route's own handler runs.
struct Router {
  httplib::Server& server;
  Services::Impl& impl;
  void Get(const std::string& pattern, httplib::Server::Handler h);
  void Post(const std::string& pattern, httplib::Server::Handler h);
  void Put(const std::string& pattern, httplib::Server::Handler h);
  void Delete(const std::string& pattern, httplib::Server::Handler h);
  void Patch(const std::string& pattern, httplib::Server::Handler h);
  void Options(const std::string& pattern, httplib::Server::Handler h);
  httplib::Server::Handler wrap(httplib::Server::Handler h);
};

// What a single sign-on assertion of the account service vouches for: the account and the provider it is
// signed in with.
struct SingleSignOnGrant {
  std::string account, provider;
};

struct Services::Impl {
  std::string dataDir;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = -1;

  mutable std::mutex mutex;  // guards everything below
  std::condition_variable wake;
  bool stopping = false;
  std::vector<RequestRecord> log;
  std::map<std::string, Fault> faults;
  std::vector<std::string> mediaDirs;
  std::ofstream logFile;
  std::optional<double> fixedTime;
  std::map<std::string, std::string> issuedTokens;  // token -> identity it was issued for
  std::map<std::string, std::string> tokenBrands;   // token -> network code it was issued under
  std::map<std::string, std::vector<std::string>> watchedVideos;  // identity -> video ids, latest first
  // The record of a video id for a brand and device kind, as the video service serves it; set by the
  // routes that serve the records, read by the ads route for the video's cues. Unset: no video is known.
  std::function<std::optional<platform::Value>(const std::string& network, DeviceKind kind, const std::string& id)>
      videoRecord;
  // Whether a media token is one the sign-in service issued and still good for this request: not expired,
  // granted for exactly this resource text and to this requestor, for the item itemId (a video id, or the
  // live channel's id), and the device it was granted to still signed in. Set by the sign-in routes; unset,
  // no token is good.
  std::function<bool(const std::string& token, const std::string& resource, const std::string& requestor,
                     const std::string& itemId)>
      mediaTokenGood;
  // Single sign-on (SingleSignOnRoutes.cpp), for the sign-in service: redeems an assertion the account service
  // handed out to an application (once; nullopt when unknown, used, expired or handed to another application),
  // and tells whether an account is still signed in with a provider. Unset: nothing is vouched for.
  std::function<std::optional<SingleSignOnGrant>(const std::string& assertion, const std::string& app)>
      redeemSingleSignOnAssertion;
  std::function<bool(const std::string& account, const std::string& provider)> singleSignOnStands;
  // The information of an asset the live stream carries (LiveRoutes.cpp), asked by the asset-information
  // route for ids its own data does not know. Unset: none.
  std::function<std::optional<platform::Value>(const std::string& id)> liveAssetInfo;
  std::function<double()> liveClock;  // setLiveClock; empty: now()
  // Stream sessions, opened by the entitlement and play-manifest services, each for one stream: "vod" (every
  // on-demand video plays the one stream under /media/vod/) or "live/<network>" (a brand's live channel).
  std::map<std::string, std::string> streamSessions;  // session id -> its stream
  std::vector<platform::Value> tickets;  // feedback tickets taken (SupportRoutes.cpp)
  // Events the analytics collectors kept, per collector, each once by its id (AnalyticsRoutes.cpp).
  std::map<std::string, std::vector<platform::Value>> collected;
  std::map<std::string, std::set<std::string>> collectedIds;
  std::string ticketDir;                 // where each is also written; empty: nowhere
  // Where the identity tokens issued and the videos watched are kept between runs (setStateFile); empty:
  // in memory only. Written whole, atomically, after each change; the caller holds the mutex.
  std::string stateFile;
  void saveStateLocked() const;
  std::atomic<long> configsServed{0};  // for a maintenance that begins after so many configurations

  std::string baseUrl() const;
  double now() const;
  double liveNow() const;  // the clock of the live stream and its schedule

  // Request pipeline (Services.cpp).
  // Records the request and applies its route's fault; true when the fault has answered.
  bool recordAndApplyFault(const httplib::Request& req, httplib::Response& res);
  RequestRecord record(const httplib::Request& req);
  std::optional<Fault> faultFor(const std::string& path, const std::multimap<std::string, std::string>& query) const;
  bool waitInterruptibly(double seconds);  // false when stop() cut the wait short
  void dropConnection(const httplib::Request& req);
  void closeClientConnections();

  // Data files (ServiceRoutes.cpp).
  std::optional<platform::Value> readJson(const std::string& relativePath) const;
  // Looks the file up for a brand and device kind: <net>/<kind>/<rel>, <net>/<rel>, common/<rel>.
  std::optional<platform::Value> readBrandJson(const std::string& network, DeviceKind kind,
                                               const std::string& rel) const;
  platform::Value withBase(platform::Value v) const;  // "{base}" -> our own address, in every text

  // Stream sessions (StreamSessions.cpp). A stream's playlists and segments are served only under a session
  // opened for that stream, named by the "pbs" parameter of their addresses.
  std::string openStreamSession(const std::string& stream);  // the new session's id
  bool streamSessionOpen(const std::string& sid) const;
  // The session key ("pbs=<id>") of a request for the stream, when its "pbs" names a session opened for it;
  // else the reply is 403 and the result nullopt.
  std::optional<std::string> streamSessionKey(const httplib::Request& req, const std::string& stream,
                                              httplib::Response& res) const;

  void registerServiceRoutes(Router& s);  // ServiceRoutes.cpp
  void registerDebugRoutes(Router& s);    // DebugRoutes.cpp
};

void registerWebRoutes(Router& s);  // WebRoutes.cpp
// Texts "{day:N}" become the date N days (fractions allowed) from `now`, in every text (BrowseRoutes.cpp).
platform::Value withServingDays(platform::Value v, double now);

// Helpers shared by the route files.
std::multimap<std::string, std::string> parseQueryText(const std::string& text);
std::multimap<std::string, std::string> queryOf(const httplib::Request& req);
std::string queryValue(const std::multimap<std::string, std::string>& q, const std::string& key);
void replyJson(httplib::Response& res, const platform::Value& v, int status = 200);
void replyError(httplib::Response& res, int status, const std::string& message);
std::string contentTypeForPath(const std::string& path);  // by the file name's extension
std::string randomHex(size_t bytes);  // 2 * bytes hexadecimal digits
// The value of the request's cookie of that name; empty when it has none.
std::string cookieValue(const httplib::Request& req, const std::string& name);
std::string htmlEscape(const std::string& s);  // text for HTML elements and attribute values
// The bytes of the file at rel (a path taken from a URL) in the first of dirs that holds it; nullopt when none
// does, or when rel or a link could lead out of its folder (DebugRoutes.cpp).
std::optional<std::string> readMediaFile(const std::vector<std::string>& dirs, const std::string& rel);
// An HLS playlist whose every address without a scheme (variant, segment, and URI="..." attributes) carries
// the session key on, so that a player that follows them stays in the session (StreamSessions.cpp).
std::string playlistWithSessionKey(const std::string& playlist, const std::string& sessionKey);
// "Mon, 01 Jun 2026 08:00:00 -0400": the date form of the geolocation service and of the live schedule's air
// times, at a fixed offset from UTC in minutes.
std::string formatServiceTime(double seconds, int offsetMinutes);

void registerAdsRoutes(Router& s);  // AdsRoutes.cpp
void registerPlaybackRoutes(Router& s);  // PlaybackRoutes.cpp
void registerSlideRoutes(Router& s);  // SlideRoutes.cpp
// Whether a layout type is that of a show or collection page, whose layout is the page's own (ShowRoutes.cpp).
bool isPageLayoutType(const std::string& type);
// The layout of one show or collection page ("layout/show-<id>.json"), when the data holds one (ShowRoutes.cpp).
// read: the brand's data file at a path relative to its data folder.
std::optional<platform::Value> pageLayout(const std::function<std::optional<platform::Value>(const std::string&)>& read,
                                          const std::string& type, const std::string& id);
void registerSignInRoutes(Router& s);    // SignInRoutes.cpp
void registerSingleSignOnRoutes(Router& s);  // SingleSignOnRoutes.cpp
void registerPickerRoutes(Router& s);    // PickerRoutes.cpp
void registerLiveRoutes(Router& s);      // LiveRoutes.cpp
void registerAnalyticsRoutes(Router& s);  // AnalyticsRoutes.cpp
void registerSupportRoutes(Router& s);    // SupportRoutes.cpp
void registerRadioRoutes(Router& s);      // RadioRoutes.cpp

}  // namespace backend
