/*
 * Plays the browser's and the sign-in client's part against the back end over plain HTTP, so a
 * test can sign a device in, obtain a media token and open a live stream without a web view. The
 * page functions load a page, then post its form back with the cookie and nonce that page gave.
 * The larger functions build on them: entitledLiveStream needs a token from grantMediaToken, which
 * itself goes through submitLoginPage. Nothing is kept here between calls; the sign-in lives at
 * the service, under the requestor and device ids sent with each request.
 */
#include "testing/SignInPages.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Value.h"
#include "platform/security/Pkcs12Identity.h"
#include "platform/security/RequestorKeySettings.h"

#include <httplib.h>

namespace testing_signin {

namespace {

struct Split {
  std::string origin, target;
};

Split split(const std::string& url) {
  size_t scheme = url.find("://");
  size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (path == std::string::npos) return {url, "/"};
  return {url.substr(0, path), url.substr(path)};
}

// Finds an input by its literal text, so the page must write the value attribute directly after
// the name, in double quotes and one space apart. A missing field gives an empty string, and the
// value is returned without decoding HTML entities.
std::string field(const std::string& html, const std::string& name) {
  std::string marker = "name=\"" + name + "\" value=\"";
  size_t at = html.find(marker);
  if (at == std::string::npos) return {};
  size_t start = at + marker.size();
  return html.substr(start, html.find('"', start) - start);
}

// Percent-encodes each byte outside the unreserved set: a space becomes "%20", and a two-byte
// UTF-8 letter becomes two escapes. The bytes are taken as unsigned because std::isalnum is
// undefined for negative values.
std::string encode(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace

bool submitLoginPage(const std::string& loginUrl, const std::string& username, const std::string& password,
                     const std::string& completionUrl) {
  Split s = split(loginUrl);
  httplib::Client client(s.origin);
  // Five seconds at most for a read, so a service that hangs fails the test instead of blocking
  // it.
  client.set_read_timeout(5, 0);
  auto page = client.Get(s.target);
  if (!page || page->status != 200) return false;
  std::string cookie = page->get_header_value("Set-Cookie");
  // Only the "name=value" part goes back to the service; attributes after the first semicolon,
  // such as Path, are meant for the browser.
  cookie = cookie.substr(0, cookie.find(';'));
  std::string body;
  // These values are echoed from the page, not taken from the address, because the nonce belongs
  // to this load of the page. A field the page lacks is sent empty.
  for (const char* name : {"requestor_id", "device_id", "provider", "nonce"})
    body += std::string(name) + "=" + encode(field(page->body, name)) + "&";
  body += "username=" + encode(username) + "&password=" + encode(password);
  httplib::Headers headers{{"Cookie", cookie}};
  auto reply = client.Post("/signin/login", headers, body, "application/x-www-form-urlencoded");
  // The client does not follow redirects unless told to, so the 302 itself is seen here. That
  // matters because the completion address has the application's own scheme, which an HTTP client
  // could not load.
  return reply && reply->status == 302 && reply->get_header_value("Location") == completionUrl;
}

int chooseSingleSignOnProvider(const std::string& accountUrl, const std::string& provider, std::string* location) {
  Split s = split(accountUrl);
  httplib::Client client(s.origin);
  client.set_read_timeout(5, 0);
  // The path is appended to the whole target, so accountUrl must have no query and no trailing
  // slash.
  auto page = client.Get(s.target + "/picker");
  if (!page || page->status != 200) return 0;
  std::string cookie = page->get_header_value("Set-Cookie");
  cookie = cookie.substr(0, cookie.find(';'));
  httplib::Headers headers{{"Cookie", cookie}};
  auto reply = client.Post(s.target + "/picker", headers,
                           "nonce=" + encode(field(page->body, "nonce")) + "&provider=" + encode(provider),
                           "application/x-www-form-urlencoded");
  // A choice that gets no reply also gives 0, and location is then left as the caller set it.
  if (!reply) return 0;
  if (location) *location = reply->get_header_value("Location");
  return reply->status;
}

bool loadSignOutPage(const std::string& url, const std::string& completionUrl) {
  Split s = split(url);
  httplib::Client client(s.origin);
  client.set_read_timeout(5, 0);
  auto reply = client.Get(s.target);
  return reply && reply->status == 302 && reply->get_header_value("Location") == completionUrl;
}

bool signInAtService(const std::string& baseUrl, const std::string& requestor, const std::string& device,
                     const std::string& provider, const std::string& username, const std::string& password) {
  return submitLoginPage(baseUrl + "/signin/login?requestor_id=" + encode(requestor) + "&device_id=" + encode(device) +
                             "&provider=" + encode(provider),
                         username, password);
}

bool endSignInAtService(const std::string& baseUrl, const std::string& requestor, const std::string& device) {
  return loadSignOutPage(baseUrl + "/signin/logout?requestor_id=" + encode(requestor) + "&device_id=" + encode(device));
}

std::optional<std::string> grantMediaToken(const std::string& baseUrl, const std::string& requestor,
                                           const std::string& resource, const std::string& device,
                                           const std::string& provider, const std::string& username,
                                           const std::string& password) {
  auto passphrase = security::RequestorKeySettings::readPassphrase();
  // Without a passphrase the key is null, and without a key there is no signature, so the one
  // check below covers every way the signing can fail.
  auto key = passphrase ? security::Pkcs12Identity::importFile(security::RequestorKeySettings::keystorePath(),
                                                               *passphrase)
                        : nullptr;
  auto signature = key ? key->signRawPkcs1(requestor) : std::nullopt;
  if (!signature) return std::nullopt;
  // The three steps share these ids. The authorisation below carries no cookie from the login, so
  // the ids are all that ties it to the sign-in.
  std::string ids = "requestor_id=" + encode(requestor) + "&device_id=" + encode(device);
  httplib::Client client(baseUrl);
  client.set_read_timeout(5, 0);
  // The signature is raw bytes, hence Base64; that text is then percent-encoded because a bare "+"
  // in a form would be read as a space.
  auto setUp = client.Post("/signin/requestor", ids + "&signed_requestor_id=" + encode(platform::Base64::encode(*signature)),
                           "application/x-www-form-urlencoded");
  if (!setUp || setUp->status != 200) return std::nullopt;
  if (!submitLoginPage(baseUrl + "/signin/login?" + ids + "&provider=" + encode(provider), username, password))
    return std::nullopt;
  auto grant = client.Post("/signin/authz", ids + "&resource=" + encode(resource), "application/x-www-form-urlencoded");
  if (!grant || grant->status != 200) return std::nullopt;
  auto reply = platform::parseJson(grant->body);
  const platform::Value* token = reply ? platform::find(*reply, "token") : nullptr;
  if (!token || !token->is_string()) return std::nullopt;
  return token->get<std::string>();
}

std::optional<std::string> entitledLiveStream(const std::string& baseUrl, const std::string& network,
                                              const std::string& requestor) {
  httplib::Client client(baseUrl);
  client.set_read_timeout(5, 0);
  auto reply = client.Get("/channels?brand=" + encode(network) + "&device=003_1");
  auto channels = reply && reply->status == 200 ? platform::parseJson(reply->body) : std::nullopt;
  // Each lookup passes a null on, so the check below catches a failed request, a reply that does
  // not parse and a missing field alike.
  const platform::Value* channel = channels ? platform::findPath(*channels, "channels.channel") : nullptr;
  const platform::Value* id = channel ? platform::find(*channel, "@id") : nullptr;
  const platform::Value* address = channel ? platform::findPath(*channel, "assets.asset.$") : nullptr;
  if (!id || !id->is_string() || !address || !address->is_string()) return std::nullopt;
  // The same text is used to obtain the token and to present it, so both requests must take it
  // from this one string.
  const std::string resource = "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>" +
                               requestor + "</title><item><title>Live</title><guid>" + id->get<std::string>() +
                               "</guid><media:rating scheme=\"urn:v-chip\">TV-Y</media:rating></item></channel></rss>";
  auto token = grantMediaToken(baseUrl, requestor, resource);
  if (!token) return std::nullopt;
  auto granted = client.Post("/entitlement/auth",
                             "brand=" + encode(network) + "&device=003_1&video_type=lv&auth_flag=1&token_type=ap" +
                                 "&adobe_requestor_id=" + encode(requestor) + "&adobe_resource_id=" + encode(resource) +
                                 "&token=" + encode(*token),
                             "application/x-www-form-urlencoded");
  auto entitlement = granted && granted->status == 200 ? platform::parseJson(granted->body) : std::nullopt;
  const platform::Value* key = entitlement ? platform::findPath(*entitlement, "entitlement.uplynk.sessionKey") : nullptr;
  if (!key || !key->is_string()) return std::nullopt;
  // The session key is appended as it came, without encoding, so it must already be query text,
  // and the channel's address must have no query of its own.
  return address->get<std::string>() + "?" + key->get<std::string>();
}

}  // namespace testing_signin
