// The account service of the platform's provider single sign-on: per account of the device, whether an
// application may use it, a provider picker page, the provider the account is signed in with (handed to an
// application as a one-time assertion that the sign-in service redeems), and the account's sign-out, which
// stands for the device settings' own. Protocol: docs/single-sign-on.md; data: data/sso/service.json.
//
// State (the provider each account is signed in with, the picker nonces and the assertions handed out) lives
// in the running service, as the sign-in service's does.

#include "backend/ServicesImpl.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace backend {

namespace {

constexpr const char* kPickerCookie = "sso_picker";

// Access statuses, as the platform reports them.
constexpr long kAccessNotDetermined = 0;
constexpr long kAccessGranted = 3;

struct Assertion {
  std::string app, account, provider;
  double expires = 0;
};

struct AccountState {
  std::mutex mutex;
  std::map<std::string, std::string> signedIn;  // account -> provider
  std::map<std::string, std::string> nonces;    // picker nonce -> account
  std::map<std::string, Assertion> assertions;  // assertion -> what it vouches for
};

struct SingleSignOnConfig {
  platform::Value data;
  const platform::Value* account(const std::string& name) const {
    const platform::Value* accounts = platform::find(data, "accounts");
    return accounts ? platform::find(*accounts, name) : nullptr;
  }
  long access(const platform::Value& account) const {
    const platform::Value* a = platform::find(account, "access");
    return a && a->is_number_integer() ? a->get<long>() : kAccessNotDetermined;
  }
  // A provider the picker offers (tier "1"): the account service signs in with those itself. Providers of
  // tier "2" are known but left to the application's own list.
  const platform::Value* offered(const std::string& id) const {
    const platform::Value* list = platform::find(data, "providers");
    if (!list || !list->is_array()) return nullptr;
    for (const auto& p : *list)
      if (platform::stringOr(p, "id") == id && platform::stringOr(p, "tier") == "1") return &p;
    return nullptr;
  }
  std::string completionUrl() const { return platform::stringOr(data, "completionUrl"); }
};

std::vector<std::string> splitList(const std::string& s) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= s.size() && !s.empty()) {
    size_t end = s.find(',', pos);
    if (end == std::string::npos) end = s.size();
    if (end > pos) out.push_back(s.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

std::string pickerPage(const SingleSignOnConfig& c, const std::string& action, const std::string& nonce,
                       const std::vector<std::string>& filter) {
  std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>TV Provider</title>"
      "<style>body{font-family:sans-serif;margin:0;background:#f2f2f7;color:#1c1c1e}"
      "header{display:flex;align-items:center;background:#fff;padding:14px 16px;border-bottom:1px solid #d1d1d6}"
      "header h1{flex:1;text-align:center;font-size:19px;margin:0}header a{color:#0a66d8;text-decoration:none;"
      "font-size:16px;width:60px}p{margin:18px 20px;font-size:15px;color:#3c3c43}"
      "form{margin:0}button{display:block;width:100%;text-align:left;background:#fff;border:0;"
      "border-bottom:1px solid #e5e5ea;padding:15px 20px;font-size:17px;color:#1c1c1e}"
      ".other{display:block;margin:22px 20px;color:#0a66d8;font-size:17px;text-decoration:none}</style></head><body>"
      "<header><a id=\"cancel\" href=\"" + htmlEscape(c.completionUrl() + "?result=cancel") + "\">Cancel</a>"
      "<h1>TV Provider</h1><span style=\"width:60px\"></span></header>"
      "<p>Choose your TV provider to sign in once for every application that supports it.</p>";
  const platform::Value* list = platform::find(c.data, "providers");
  if (list && list->is_array()) {
    for (const auto& p : *list) {
      std::string id = platform::stringOr(p, "id");
      if (platform::stringOr(p, "tier") != "1") continue;
      if (!filter.empty() && std::find(filter.begin(), filter.end(), id) == filter.end()) continue;
      html += "<form method=\"post\" action=\"" + htmlEscape(action) + "\"><input type=\"hidden\" name=\"nonce\" value=\"" +
              htmlEscape(nonce) + "\"><input type=\"hidden\" name=\"provider\" value=\"" + htmlEscape(id) +
              "\"><button type=\"submit\" id=\"provider-" + htmlEscape(id) + "\">" + htmlEscape(platform::stringOr(p, "name")) +
              "</button></form>";
    }
  }
  html += "<a class=\"other\" id=\"other\" href=\"" + htmlEscape(c.completionUrl() + "?result=other") +
          "\">Other TV Provider</a></body></html>";
  return html;
}

}  // namespace

void registerSingleSignOnRoutes(Router& s) {
  auto& impl = s.impl;
  auto state = std::make_shared<AccountState>();
  auto config = [&impl]() {
    SingleSignOnConfig c;
    c.data = impl.withBase(impl.readJson("sso/service.json").value_or(platform::Value::object()));
    return c;
  };
  auto fail = [](httplib::Response& res, int status, const std::string& code, const std::string& description) {
    replyJson(res, platform::Value{{"status", 0}, {"errorCode", code}, {"errorDescription", description}}, status);
  };
  // The account of the path, known to the data; with granted, also the application's access to it. Fills the
  // reply and returns nullptr otherwise.
  auto accountOf = [fail](const SingleSignOnConfig& c, const httplib::Request& req, httplib::Response& res,
                          bool granted) -> const platform::Value* {
    const platform::Value* account = c.account(req.matches[1].str());
    if (!account) {
      fail(res, 404, "Unknown Account", "The account is not known to the service.");
      return nullptr;
    }
    if (granted && c.access(*account) != kAccessGranted) {
      fail(res, 403, "Access Not Granted", "The account does not let this application use its TV provider.");
      return nullptr;
    }
    return account;
  };
  const std::string account = R"(/sso/accounts/([A-Za-z0-9-]{1,64}))";

  s.Get(account + "/access", [config, accountOf](const httplib::Request& req, httplib::Response& res) {
    SingleSignOnConfig c = config();
    if (const platform::Value* a = accountOf(c, req, res, false)) replyJson(res, platform::Value{{"status", c.access(*a)}});
  });

  // The picker: the providers the service signs in with itself, narrowed to the application's list
  // ("providers", comma-separated ids; none: all of them), and the way out to the application's own list.
  s.Get(account + "/picker", [state, config, accountOf](const httplib::Request& req, httplib::Response& res) {
    SingleSignOnConfig c = config();
    if (!accountOf(c, req, res, true)) return;
    std::string nonce = randomHex(16);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->nonces[nonce] = req.matches[1].str();
    }
    // The choice must come back with the cookie this page set: a post from anywhere else is refused.
    res.set_header("Set-Cookie", std::string(kPickerCookie) + "=" + nonce + "; Path=/sso; HttpOnly; SameSite=Strict");
    res.set_content(pickerPage(c, req.path, nonce, splitList(queryValue(queryOf(req), "providers"))),
                    "text/html; charset=utf-8");
  });

  // A provider chosen in the picker: the account is signed in with it (the device's account holds the
  // viewer's subscription) and the page ends on the completion address.
  s.Post(account + "/picker", [state, config, accountOf, fail](const httplib::Request& req, httplib::Response& res) {
    SingleSignOnConfig c = config();
    if (!accountOf(c, req, res, true)) return;
    auto form = parseQueryText(req.body);
    std::string nonce = queryValue(form, "nonce");
    std::string provider = queryValue(form, "provider");
    std::lock_guard<std::mutex> lock(state->mutex);
    auto it = state->nonces.find(nonce);
    if (nonce.empty() || cookieValue(req, kPickerCookie) != nonce || it == state->nonces.end() ||
        it->second != req.matches[1].str()) {
      fail(res, 403, "Picker Refused", "The choice did not come from this account's picker page.");
      return;
    }
    if (!c.offered(provider)) {
      fail(res, 404, "Unknown Provider", "The picker does not offer this provider.");
      return;
    }
    state->nonces.erase(it);
    state->signedIn[req.matches[1].str()] = provider;
    res.set_redirect(c.completionUrl() + "?result=signed-in", 302);
  });

  // The provider the account is signed in with, and an assertion of it for the application ("app"), good once
  // and for a short while.
  s.Get(account + "/provider", [&impl, state, config, accountOf, fail](const httplib::Request& req,
                                                                     httplib::Response& res) {
    SingleSignOnConfig c = config();
    if (!accountOf(c, req, res, true)) return;
    std::string app = queryValue(queryOf(req), "app");
    if (app.empty()) {
      fail(res, 400, "Missing Application", "The application is missing.");
      return;
    }
    const platform::Value* seconds = platform::find(c.data, "assertionSeconds");
    double now = impl.now();
    double expires = now + (seconds && seconds->is_number() ? seconds->get<double>() : 300);
    std::lock_guard<std::mutex> lock(state->mutex);
    auto it = state->signedIn.find(req.matches[1].str());
    if (it == state->signedIn.end()) {
      fail(res, 404, "Not Signed In", "The account is not signed in with a TV provider.");
      return;
    }
    std::erase_if(state->assertions, [now](const auto& entry) { return entry.second.expires <= now; });
    std::string assertion = randomHex(24);
    state->assertions[assertion] = Assertion{app, it->first, it->second, expires};
    const platform::Value* p = c.offered(it->second);
    replyJson(res, platform::Value{{"provider", it->second}, {"name", p ? platform::stringOr(*p, "name") : std::string()},
                                   {"assertion", assertion}, {"expires", expires}});
  });

  // The device settings' sign-out of the TV provider: every sign-in the account vouched for ends with it.
  s.Post(account + "/signout", [state, config, accountOf](const httplib::Request& req, httplib::Response& res) {
    SingleSignOnConfig c = config();
    if (!accountOf(c, req, res, false)) return;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->signedIn.erase(req.matches[1].str());
    std::erase_if(state->assertions, [&req](const auto& entry) { return entry.second.account == req.matches[1].str(); });
    replyJson(res, platform::Value{{"status", 1}});
  });

  impl.redeemSingleSignOnAssertion = [&impl, state](const std::string& assertion,
                                                    const std::string& app) -> std::optional<SingleSignOnGrant> {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto it = state->assertions.find(assertion);
    if (assertion.empty() || it == state->assertions.end()) return std::nullopt;
    Assertion a = it->second;
    state->assertions.erase(it);
    if (a.app != app || a.expires <= impl.now()) return std::nullopt;
    auto signedIn = state->signedIn.find(a.account);
    if (signedIn == state->signedIn.end() || signedIn->second != a.provider) return std::nullopt;
    return SingleSignOnGrant{a.account, a.provider};
  };
  impl.singleSignOnStands = [state](const std::string& account, const std::string& provider) {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto it = state->signedIn.find(account);
    return it != state->signedIn.end() && it->second == provider;
  };
}

}  // namespace backend
