// The web-analytics tracker's page mapping: the application's start and each screen's page start become
// one page-view hit, named and filed by the payload's page type.

#include "analytics/OmnitureTracker.h"

#include "shell/DeepLinkManager.h"

namespace {

void propAndEvar(Trackable& t, long n, const std::string& v) {
  t.addPropForIntForString(n, v);
  t.addEvarForIntForString(n, v);
}

}  // namespace

void OmnitureTracker::populatePageTrackable(Trackable& t) const { propAndEvar(t, 7, "none"); }

void OmnitureTracker::trackAppLaunch(const T& given) {
  T trackable = given ? given : std::make_shared<Trackable>();
  Trackable& t = *trackable;
  // A payload without a context keeps none: its site sections are then the brand alone.
  if (t.hasContext()) t.addContextForKeyValue(std::string("pagetype"), std::string("launch"));
  std::string launch = getPrefixedName(std::string("launch")).value_or(brandShort_);
  t.addPropValue("pageName", launch);
  t.addPropValue("channel", launch);
  t.addEvent("event21");
  // Started by a link that is still waiting to be handled.
  if (DeepLinkManager::sharedManager()->isColdBoot()) t.addEvent("event22");
  propAndEvar(t, 7, "none");
  propAndEvar(t, 20, launch);
  track(trackable);
}

void OmnitureTracker::trackPageStart(const T& trackable) {
  if (!trackable || !trackable->hasContext()) return;
  Trackable& t = *trackable;
  auto pageType = t.context("pagetype");
  if (!pageType) return;
  const std::string& type = *pageType;
  auto P = [this](const std::string& x) { return getPrefixedName(x).value_or(brandShort_); };
  auto setPage = [&t](const std::string& name, const std::optional<std::string>& channel) {
    t.addPropValue("pageName", name);
    if (channel) t.addPropValue("channel", *channel);
  };
  bool filler = true;
  if (type == "allshows") {
    auto show = t.context("showname");
    std::string name = show ? P("shows") + ":" + *show : P("shows");
    setPage(name, P("shows"));
    propAndEvar(t, 20, name);
    if (show) propAndEvar(t, 56, *show);
  } else if (type == "collection") {
    // Without its name a collection page gets no page name: only its events, if any, are sent.
    if (auto collection = t.context("collectionname")) {
      std::string name = P("collection") + ":" + *collection;
      setPage(name, P("collection"));
      propAndEvar(t, 54, *collection);
      propAndEvar(t, 20, name);
    } else {
      t.addPropValue("channel", P("collection"));
    }
    if (auto section = t.context("sectionname")) propAndEvar(t, 53, *section);
  } else if (type == "live") {
    setPage(P("live tv"), P("live tv"));
  } else if (type == "featured") {
    setPage(P("featured"), P("featured"));
  } else if (type == "video" || type == "video view") {
    setPage(P("video"), P("video"));
    populateVideoLink(t);
  } else if (type == "videoendcard") {
    if (auto name = t.context("pagename")) t.addPropValue("pageName", *name);
    t.addPropValue("channel", P("video"));
    t.addEvent("event17");
    populateVideoLink(t);
    filler = false;
  } else if (type == "games") {
    setPage(P("games"), P("games"));
  } else if (type == "favorites") {
    setPage(t.context("isClear") ? P("favorites") + ":clear favorites overlay" : P("favorites"), P("favorites"));
  } else if (type == "mvpdpicker") {
    auto name = t.context("pagename");
    setPage(name && !name->empty() ? P(*name) : std::string("live tv"), P("mvpd"));
    if (t.context("isCongrats")) t.addEvent("event5");
  } else if (type == "radio") {
    setPage(P("radio zelvor"), P("radio zelvor"));
  } else if (type == "settings") {
    std::string name = P("settings");
    if (auto subpage = t.context("subpage")) {
      name += ":" + *subpage;
      if (auto help = t.context("helplink")) name += ":" + *help;
    }
    setPage(name, P("settings"));
  } else if (type == "espanol") {
    setPage(P("espanol"), P("espanol"));
  } else if (type == "chromecast introduction screen") {
    // No channel of its own: the hit step falls back to the context's.
    setPage(P("cast introduction screen"), std::nullopt);
  } else if (type == "chromecastexpandedcontrols") {
    std::string name = P("sender expanded controls");
    setPage(name, name);
    propAndEvar(t, 20, name);
    populateVideoLink(t);
    filler = false;
  } else if (type == "Apple SSO Picker") {
    auto origin = t.context("origin");
    setPage(origin ? P(*origin) + ":sso picker" : P("sso picker"), P("sso picker"));
  } else {
    filler = false;
  }
  if (filler) populatePageTrackable(t);
  track(trackable);
}
