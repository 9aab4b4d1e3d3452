// The television-provider sign-in service: requestor set-up checked against the certificate of the
// application's key, the provider list, a login page per provider, authentication state per device,
// authorisation of MRSS resources by rating, short-lived media tokens, the sign-out page and the token-source
// metadata. Protocol: docs/signin-service.md; data: data/signin/service.json.
//
// State lives in the running service (one per Services), keyed by requestor and device, so that a client
// that starts again finds its sign-in where it left it.
//
// A device may also sign in through single sign-on: the account service (SingleSignOnRoutes.cpp) hands the
// application an assertion for the provider its account is signed in with, which this service redeems. Such a
// sign-in stands only while that account stays signed in with that provider.

#include "backend/ServicesImpl.h"
#include "platform/foundation/Base64.h"
#include "platform/net/XmlReader.h"
#include "platform/security/RequestorKeySettings.h"
#include "platform/security/RsaCertificate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <random>

namespace backend {

namespace {

constexpr const char* kLoginCookie = "signin_login";
// Failed password tries of one account on one device before its login pauses, and for how long (seconds).
// Failures further apart than the pause are not counted together.
constexpr int kLoginTries = 5;
constexpr double kLoginPauseSeconds = 15 * 60;

// The token source of a sign-in through single sign-on, as the application reads it from the metadata; every
// other sign-in went through the provider's login page ("Provider").
constexpr const char* kSingleSignOnTokenSource = "Apple";

struct DeviceState {
  bool requestorSet = false;
  std::string provider, userId;
  double authenticatedUntil = 0;
  std::string singleSignOnAccount;  // the account a single sign-on vouched for; empty after a login page
};

struct MediaToken {
  std::string key, resource, itemId;
  double expires = 0;
};

struct LoginTries {
  int failures = 0;
  double lastFailure = 0, pausedUntil = 0;
};

struct SignInState {
  std::mutex mutex;
  std::map<std::string, DeviceState> devices;  // requestor + "\n" + device
  std::map<std::string, MediaToken> tokens;    // token -> its grant
  std::map<std::string, std::string> loginNonces;  // nonce -> requestor + "\n" + device
  std::map<std::string, LoginTries> loginTries;    // provider + "\n" + user name + "\n" + device -> failed tries
};

double number(const platform::Value& v, const char* key, double fallback) {
  const platform::Value* f = platform::find(v, key);
  return f && f->is_number() ? f->get<double>() : fallback;
}

// The parts of an MRSS resource the service decides on.
struct Resource {
  std::string requestor, title, guid, rating;
};

class ResourceReader : public net::XmlReaderDelegate {
 public:
  Resource resource;
  bool sawRss = false;

  void parserDidStartElementNamespaceURIQualifiedNameAttributes(net::XmlReader&, const std::string& name,
                                                                const std::string&, const std::string&,
                                                                const Attributes&) override {
    if (path_.empty() && name == "rss") sawRss = true;
    path_.push_back(name);
    text_.clear();
  }
  void parserFoundCharacters(net::XmlReader&, const std::string& s) override { text_ += s; }
  void parserDidEndElementNamespaceURIQualifiedName(net::XmlReader&, const std::string&, const std::string&,
                                                    const std::string&) override {
    std::string joined;
    for (const auto& p : path_) joined += "/" + p;
    if (joined == "/rss/channel/title") resource.requestor = text_;
    if (joined == "/rss/channel/item/title") resource.title = text_;
    if (joined == "/rss/channel/item/guid") resource.guid = text_;
    if (joined == "/rss/channel/item/media:rating") resource.rating = text_;
    path_.pop_back();
    text_.clear();
  }

 private:
  std::vector<std::string> path_;
  std::string text_;
};

std::optional<Resource> readResource(const std::string& xml) {
  auto parser = net::XmlReader::initWithData(platform::Bytes(xml.begin(), xml.end()));
  auto reader = std::make_shared<ResourceReader>();
  parser->setDelegate(reader);
  if (!parser->parse() || !reader->sawRss) return std::nullopt;
  return reader->resource;
}

// What a route needs of the service data, read afresh for every request (the files are small).
struct Config {
  platform::Value data;
  const platform::Value* provider(const std::string& id) const {
    const platform::Value* list = platform::find(data, "providers");
    if (!list || !list->is_array()) return nullptr;
    for (const auto& p : *list)
      if (platform::stringOr(p, "id") == id) return &p;
    return nullptr;
  }
  std::optional<std::string> completionUrl(const std::string& requestor) const {
    const platform::Value* requestors = platform::find(data, "requestors");
    const platform::Value* r = requestors ? platform::find(*requestors, requestor) : nullptr;
    if (!r) return std::nullopt;
    return platform::stringOr(*r, "completionUrl");
  }
};

// A sign-in through single sign-on ends when its account signs out of the provider at the account service
// (in the device's settings); one through a login page stands on its own.
bool singleSignOnStands(const std::function<bool(const std::string&, const std::string&)>& stands,
                        const DeviceState& d) {
  if (d.singleSignOnAccount.empty()) return true;
  return stands && stands(d.singleSignOnAccount, d.provider);
}

std::string loginPage(const std::string& providerName, const std::string& action,
                      const std::map<std::string, std::string>& hidden, const std::string& message) {
  std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Sign in to " + htmlEscape(providerName) + "</title>"
      "<style>body{font-family:sans-serif;margin:0;background:#eef2f7;color:#1b2733}"
      "header{background:#1d4e89;color:#fff;padding:18px 20px;font-size:22px;font-weight:bold}"
      "form{padding:20px}label{display:block;margin:14px 0 6px;font-size:15px}"
      "input[type=text],input[type=password]{width:100%;box-sizing:border-box;padding:10px;font-size:16px;"
      "border:1px solid #8a9bb0;border-radius:6px}"
      "button{margin-top:22px;width:100%;padding:12px;font-size:17px;background:#1d4e89;color:#fff;border:0;"
      "border-radius:6px}.error{color:#b00020;margin:14px 20px 0}</style></head><body>"
      "<header>" + htmlEscape(providerName) + "</header>";
  if (!message.empty()) html += "<p class=\"error\" id=\"error\">" + htmlEscape(message) + "</p>";
  html += "<form method=\"post\" action=\"" + htmlEscape(action) + "\">";
  for (const auto& [name, value] : hidden)
    html += "<input type=\"hidden\" name=\"" + htmlEscape(name) + "\" value=\"" + htmlEscape(value) + "\">";
  html +=
      "<label for=\"username\">User name</label><input type=\"text\" id=\"username\" name=\"username\" "
      "autocomplete=\"username\"><label for=\"password\">Password</label><input type=\"password\" id=\"password\" "
      "name=\"password\" autocomplete=\"current-password\"><button type=\"submit\" id=\"signin\">Sign In</button>"
      "</form></body></html>";
  return html;
}

}  // namespace

void registerSignInRoutes(Router& s) {
  auto& impl = s.impl;
  auto state = std::make_shared<SignInState>();
  auto config = [&impl]() {
    Config c;
    c.data = impl.withBase(impl.readJson("signin/service.json").value_or(platform::Value::object()));
    return c;
  };
  auto keyOf = [](const std::string& requestor, const std::string& device) { return requestor + "\n" + device; };
  auto fail = [](httplib::Response& res, int status, const std::string& code, const std::string& description) {
    replyJson(res, platform::Value{{"status", 0}, {"errorCode", code}, {"errorDescription", description}}, status);
  };
  // Identifies the caller: a known requestor and a device id. Fills the reply and returns false otherwise.
  auto caller = [config, fail](const std::multimap<std::string, std::string>& q, httplib::Response& res,
                               std::string& requestor, std::string& device) {
    requestor = queryValue(q, "requestor_id");
    device = queryValue(q, "device_id");
    if (device.empty() || device.size() > 128) {
      fail(res, 400, "Missing Device", "The device id is missing.");
      return false;
    }
    if (!config().completionUrl(requestor)) {
      fail(res, 404, "Unknown Requestor", "The requestor is not known to the service.");
      return false;
    }
    return true;
  };

  // Requestor set-up: the requestor id and its raw RSA signature (base64) made with the application's key.
  s.Post("/signin/requestor", [state, caller, fail, keyOf](const httplib::Request& req, httplib::Response& res) {
    auto form = parseQueryText(req.body);
    std::string requestor, device;
    if (!caller(form, res, requestor, device)) return;
    auto signature = platform::Base64::decode(queryValue(form, "signed_requestor_id"), true);
    auto certificate = security::RsaCertificate::fromPemFile(security::RequestorKeySettings::certificatePath());
    if (!certificate) {
      fail(res, 500, "Service Misconfigured", "The service has no certificate for the requestor.");
      return;
    }
    // A refused set-up changes nothing: whoever sends a bad signature with a device's id must not be able to
    // undo that device's set-up (and with it its sign-in).
    if (!signature || !certificate->verifyRawPkcs1(requestor, *signature)) {
      fail(res, 403, "Invalid Signature", "The signed requestor id does not match the requestor.");
      return;
    }
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->devices[keyOf(requestor, device)].requestorSet = true;
    }
    replyJson(res, platform::Value{{"status", 1}, {"requestor", requestor}});
  });

  s.Get("/signin/providers", [config, fail](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    if (!config().completionUrl(queryValue(q, "requestor_id"))) {
      fail(res, 404, "Unknown Requestor", "The requestor is not known to the service.");
      return;
    }
    platform::Value list = platform::Value::array();
    Config c = config();
    const platform::Value* providers = platform::find(c.data, "providers");
    if (providers && providers->is_array()) {
      for (const auto& p : *providers)
        list.push_back({{"id", platform::stringOr(p, "id")}, {"name", platform::stringOr(p, "name")}, {"tier", platform::stringOr(p, "tier")},
                        {"logo", platform::stringOr(p, "logo")}});
    }
    replyJson(res, platform::Value{{"providers", list}});
  });

  // The provider's login page: a form posted back here; success ends on the requestor's completion URL.
  s.Get("/signin/login", [state, caller, config, fail, keyOf](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    std::string requestor, device;
    if (!caller(q, res, requestor, device)) return;
    Config c = config();
    const platform::Value* provider = c.provider(queryValue(q, "provider"));
    if (!provider) {
      fail(res, 404, "Unknown Provider", "The provider is not known to the service.");
      return;
    }
    std::string nonce = randomHex(16);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (!state->devices[keyOf(requestor, device)].requestorSet) {
        fail(res, 401, "Requestor Not Set", "The requestor has not been set up on this device.");
        return;
      }
      state->loginNonces[nonce] = keyOf(requestor, device);
    }
    // The form must come back with the cookie this page set: a post from anywhere else is refused.
    res.set_header("Set-Cookie", std::string(kLoginCookie) + "=" + nonce + "; Path=/signin; HttpOnly; SameSite=Strict");
    res.set_content(loginPage(platform::stringOr(*provider, "name"), "/signin/login",
                              {{"requestor_id", requestor}, {"device_id", device}, {"provider", platform::stringOr(*provider, "id")},
                               {"nonce", nonce}},
                              ""),
                    "text/html; charset=utf-8");
  });

  s.Post("/signin/login", [&impl, state, caller, config, fail, keyOf](const httplib::Request& req, httplib::Response& res) {
    auto form = parseQueryText(req.body);
    std::string requestor, device;
    if (!caller(form, res, requestor, device)) return;
    Config c = config();
    const platform::Value* provider = c.provider(queryValue(form, "provider"));
    std::string nonce = queryValue(form, "nonce");
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      auto it = state->loginNonces.find(nonce);
      if (!provider || nonce.empty() || cookieValue(req, kLoginCookie) != nonce || it == state->loginNonces.end() ||
          it->second != keyOf(requestor, device)) {
        fail(res, 403, "Login Refused", "The login form did not come from this device's login page.");
        return;
      }
    }
    const std::string username = queryValue(form, "username");
    auto again = [&](int status, const std::string& message) {
      res.status = status;
      res.set_content(loginPage(platform::stringOr(*provider, "name"), "/signin/login",
                                {{"requestor_id", requestor}, {"device_id", device},
                                 {"provider", platform::stringOr(*provider, "id")}, {"nonce", nonce}},
                                message),
                      "text/html; charset=utf-8");
    };
    // Password tries are limited per account and device: after kLoginTries failures in a row, every try
    // (with the right password too) is refused until the pause is over, on the service's clock.
    const std::string triesKey = platform::stringOr(*provider, "id") + "\n" + username + "\n" + device;
    double now = impl.now();
    auto paused = [&](double until) {
      long minutes = std::max(1L, static_cast<long>(std::ceil((until - now) / 60)));
      res.set_header("Retry-After", std::to_string(static_cast<long>(std::ceil(until - now))));
      again(429, "Too many sign-in attempts for this account on this device. For your security, signing in is "
                 "paused: try again in " + std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes."));
    };
    const platform::Value* account = platform::find(*provider, "account");
    bool matches = account && !platform::stringOr(*account, "username").empty() && username == platform::stringOr(*account, "username") &&
                   queryValue(form, "password") == platform::stringOr(*account, "password");
    double pausedUntil = 0;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      auto it = state->loginTries.find(triesKey);
      if (it != state->loginTries.end() && it->second.pausedUntil > now) {
        pausedUntil = it->second.pausedUntil;
      } else if (!matches) {
        // Tries that no longer count are let go, so that made-up user names do not pile up.
        std::erase_if(state->loginTries, [now](const auto& entry) {
          return entry.second.pausedUntil <= now && now - entry.second.lastFailure > kLoginPauseSeconds;
        });
        LoginTries& t = state->loginTries[triesKey];
        if (t.pausedUntil > 0) t = LoginTries{};
        t.lastFailure = now;
        if (++t.failures >= kLoginTries) pausedUntil = t.pausedUntil = now + kLoginPauseSeconds;
      }
    }
    if (pausedUntil > 0) return paused(pausedUntil);
    if (!matches) return again(200, "The user name or password is not right.");
    double lifetime = number(c.data, "authenticationSeconds", 2592000);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->loginTries.erase(triesKey);
      state->loginNonces.erase(nonce);
      DeviceState& d = state->devices[keyOf(requestor, device)];
      d.provider = platform::stringOr(*provider, "id");
      d.userId = platform::stringOr(*provider, "userId");
      d.authenticatedUntil = now + lifetime;
      d.singleSignOnAccount.clear();
    }
    res.set_redirect(*c.completionUrl(requestor), 302);
  });

  // Single sign-on: the assertion the account service handed this application signs the device in with the
  // provider the account is signed in with. An assertion counts once.
  s.Post("/signin/sso", [&impl, state, caller, config, fail, keyOf](const httplib::Request& req, httplib::Response& res) {
    auto form = parseQueryText(req.body);
    std::string requestor, device;
    if (!caller(form, res, requestor, device)) return;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      auto it = state->devices.find(keyOf(requestor, device));
      if (it == state->devices.end() || !it->second.requestorSet) {
        fail(res, 401, "Requestor Not Set", "The requestor has not been set up on this device.");
        return;
      }
    }
    auto grant = impl.redeemSingleSignOnAssertion ? impl.redeemSingleSignOnAssertion(queryValue(form, "assertion"), requestor)
                                                  : std::nullopt;
    if (!grant) {
      fail(res, 403, "Invalid Assertion", "The single sign-on assertion is not good.");
      return;
    }
    Config c = config();
    const platform::Value* provider = c.provider(grant->provider);
    if (!provider) {
      fail(res, 404, "Unknown Provider", "The provider is not known to the service.");
      return;
    }
    double lifetime = number(c.data, "authenticationSeconds", 2592000);
    double now = impl.now();
    std::lock_guard<std::mutex> lock(state->mutex);
    DeviceState& d = state->devices[keyOf(requestor, device)];
    d.provider = grant->provider;
    d.userId = platform::stringOr(*provider, "userId");
    d.authenticatedUntil = now + lifetime;
    d.singleSignOnAccount = grant->account;
    replyJson(res, platform::Value{{"status", 1}, {"provider", d.provider}, {"userId", d.userId},
                                   {"expires", d.authenticatedUntil}});
  });

  // Authentication state of a device; also where the client reads the selected provider and the tracking
  // values from.
  auto signedIn = [state, keyOf, &impl](const std::string& requestor, const std::string& device,
                                        DeviceState& out) {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto it = state->devices.find(keyOf(requestor, device));
    if (it == state->devices.end()) return false;
    out = it->second;
    return out.requestorSet && !out.provider.empty() && out.authenticatedUntil > impl.now() &&
           singleSignOnStands(impl.singleSignOnStands, out);
  };
  auto requestorSet = [state, keyOf](const std::string& requestor, const std::string& device) {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto it = state->devices.find(keyOf(requestor, device));
    return it != state->devices.end() && it->second.requestorSet;
  };

  s.Get("/signin/authn", [caller, fail, signedIn, requestorSet](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    std::string requestor, device;
    if (!caller(q, res, requestor, device)) return;
    if (!requestorSet(requestor, device)) {
      fail(res, 401, "Requestor Not Set", "The requestor has not been set up on this device.");
      return;
    }
    DeviceState d;
    if (!signedIn(requestor, device, d)) {
      fail(res, 401, "User Not Authenticated", "No provider is signed in on this device.");
      return;
    }
    replyJson(res, platform::Value{{"status", 1}, {"provider", d.provider}, {"userId", d.userId},
                                   {"expires", d.authenticatedUntil}});
  });

  s.Get("/signin/metadata", [caller, fail, signedIn](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    std::string requestor, device;
    if (!caller(q, res, requestor, device)) return;
    DeviceState d;
    if (!signedIn(requestor, device, d)) {
      fail(res, 401, "User Not Authenticated", "No provider is signed in on this device.");
      return;
    }
    std::string name = queryValue(q, "name");
    if (name != "tokenSource") {
      fail(res, 404, "Unknown Metadata", "The service keeps no such metadata.");
      return;
    }
    replyJson(res, platform::Value{{"name", name},
                                   {"value", d.singleSignOnAccount.empty() ? "Provider" : kSingleSignOnTokenSource},
                                   {"encrypted", false}});
  });

  // Authorisation of one MRSS resource for the signed-in provider: the rating must be one it allows.
  s.Post("/signin/authz", [&impl, state, caller, fail, signedIn, config](const httplib::Request& req,
                                                                       httplib::Response& res) {
    auto form = parseQueryText(req.body);
    std::string requestor, device;
    if (!caller(form, res, requestor, device)) return;
    DeviceState d;
    if (!signedIn(requestor, device, d)) {
      fail(res, 401, "User Not Authenticated", "No provider is signed in on this device.");
      return;
    }
    std::string resourceText = queryValue(form, "resource");
    auto resource = readResource(resourceText);
    if (!resource || resource->guid.empty()) {
      fail(res, 400, "Invalid Resource", "The resource is not an MRSS item with an id.");
      return;
    }
    if (resource->requestor != requestor) {
      fail(res, 403, "Requestor Mismatch", "The resource names another requestor.");
      return;
    }
    Config c = config();
    const platform::Value* provider = c.provider(d.provider);
    const platform::Value* ratings = provider ? platform::find(*provider, "ratings") : nullptr;
    // A television rating may carry content descriptors ("TV-Y7-FV"): the provider allows by the rating's level.
    std::string level = resource->rating;
    if (level.rfind("TV-", 0) == 0)
      if (auto dash = level.find('-', 3); dash != std::string::npos) level.resize(dash);
    bool allowed = false;
    if (ratings && ratings->is_array() && !level.empty())
      for (const auto& r : *ratings) allowed = allowed || (r.is_string() && r.get<std::string>() == level);
    if (!allowed) {
      fail(res, 403, "Rating Not Allowed",
           "Your TV provider does not allow content rated " + (resource->rating.empty() ? "(none)" : resource->rating) +
               ".");
      return;
    }
    double ttl = number(c.data, "mediaTokenSeconds", 420);
    MediaToken t{requestor + "\n" + device, resourceText, resource->guid, impl.now() + ttl};
    std::string token = randomHex(24);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      double now = impl.now();
      std::erase_if(state->tokens, [now](const auto& entry) { return entry.second.expires <= now; });
      state->tokens[token] = t;
    }
    replyJson(res, platform::Value{{"status", 1}, {"token", token}, {"resource", resourceText}, {"ttl", ttl},
                                   {"expires", t.expires}});
  });

  // The entitlement services take a media token only when this service issued it for that very resource,
  // naming the item asked for, and the sign-in it was granted under still stands on the device it was
  // granted to.
  impl.mediaTokenGood = [&impl, state](const std::string& token, const std::string& resource,
                                       const std::string& requestor, const std::string& itemId) {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto it = state->tokens.find(token);
    if (token.empty() || it == state->tokens.end()) return false;
    const MediaToken& t = it->second;
    double now = impl.now();
    if (t.expires <= now || t.resource != resource || t.itemId != itemId) return false;
    if (t.key.substr(0, t.key.find('\n')) != requestor) return false;
    auto device = state->devices.find(t.key);
    return device != state->devices.end() && device->second.requestorSet && !device->second.provider.empty() &&
           device->second.authenticatedUntil > now && singleSignOnStands(impl.singleSignOnStands, device->second);
  };

  // Whether a media token is still good (for services that accept one): {"valid": bool, "resource": ...}.
  s.Get("/signin/token", [&impl, state](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    std::lock_guard<std::mutex> lock(state->mutex);
    auto it = state->tokens.find(queryValue(q, "token"));
    bool valid = it != state->tokens.end() && it->second.expires > impl.now();
    platform::Value reply{{"valid", valid}};
    if (valid) reply["resource"] = it->second.resource;
    replyJson(res, reply);
  });

  // The sign-out page: ends the device's sign-in and its media tokens, then goes to the completion URL.
  s.Get("/signin/logout", [state, caller, config, keyOf](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    std::string requestor, device;
    if (!caller(q, res, requestor, device)) return;
    std::string key = keyOf(requestor, device);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      auto it = state->devices.find(key);
      if (it != state->devices.end()) {
        it->second.provider.clear();
        it->second.userId.clear();
        it->second.authenticatedUntil = 0;
        it->second.singleSignOnAccount.clear();
      }
      std::erase_if(state->tokens, [&key](const auto& entry) { return entry.second.key == key; });
    }
    res.set_redirect(*config().completionUrl(requestor), 302);
  });
}

}  // namespace backend
