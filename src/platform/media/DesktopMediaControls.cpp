/*
 * Serves the two MPRIS interfaces on the session bus through GLib's D-Bus calls. start() connects,
 * registers one object path under both interfaces, takes the bus name and watches the now-playing
 * center; stop() undoes this and empties the shared State, whose connection pointer doubles as the
 * sign of being started. Playback calls from the bus become RemoteCommand dispatches, property
 * reads are worked out at the moment of asking, and a change of the now-playing information goes
 * out as a PropertiesChanged signal.
 */
#include "platform/media/DesktopMediaControls.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"

#include <gio/gio.h>

#include <cstdlib>
#include <unistd.h>

namespace media {

namespace {

constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// GLib checks incoming calls against this XML and refuses undeclared methods before methodCall()
// sees them. The values from getProperty() must have the types declared here: Position is "x",
// hence an int64, and Rate is "d", hence a double.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition"><arg direction="in" name="TrackId" type="o"/><arg direction="in" name="Position" type="x"/></method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// An id of 0 means there is nothing to undo, which is how stop() reads rootId, playerId and
// ownerId. The center is held weakly, so observing it does not keep it alive.
struct State {
  GDBusConnection* connection = nullptr;
  GDBusNodeInfo* node = nullptr;
  guint rootId = 0, playerId = 0, ownerId = 0;
  std::uint64_t infoObserver = 0;
  std::weak_ptr<NowPlayingInfoCenter> observedCenter;
  std::string identity, busName;
};

State& state() {
  static State s;
  return s;
}

// A missing key and a value that is not a string both give an empty string, which metadata() takes
// as nothing to publish.
std::string text(const platform::Value& info, const char* key) {
  const auto* v = platform::find(info, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Returns a floating value that whoever receives it takes over: the builder in infoChanged(), or
// GLib after a property read. With nothing published the dictionary is empty, without even a track
// id.
GVariant* metadata() {
  const auto& info = NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo();
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  if (info.is_object() && !info.empty()) {
    g_variant_builder_add(&b, "{sv}", "mpris:trackid", g_variant_new_object_path("/org/zelvor/track/current"));
    if (auto title = text(info, MPMediaItemPropertyTitle); !title.empty())
      g_variant_builder_add(&b, "{sv}", "xesam:title", g_variant_new_string(title.c_str()));
    if (auto artist = text(info, MPMediaItemPropertyArtist); !artist.empty()) {
      // MPRIS defines the artist as a list of strings, so the single name goes out as a list of
      // one.
      const gchar* artists[] = {artist.c_str(), nullptr};
      g_variant_builder_add(&b, "{sv}", "xesam:artist", g_variant_new_strv(artists, 1));
    }
    if (auto art = text(info, MPMediaItemPropertyArtwork); !art.empty()) {
      // The artwork is published as the picture's file.
      gchar* uri = g_filename_to_uri(art.c_str(), nullptr, nullptr);
      // The conversion gives null for a path that is not absolute; the picture is then left out,
      // and g_free accepts the null.
      if (uri) g_variant_builder_add(&b, "{sv}", "mpris:artUrl", g_variant_new_string(uri));
      g_free(uri);
    }
  }
  return g_variant_builder_end(&b);
}

std::string playbackStatus() {
  return DesktopMediaControls::playbackStatusForInfo(NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo());
}

void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* method, GVariant*,
                GDBusMethodInvocation* invocation, gpointer) {
  std::string name = method;
  if (std::string(interface) == kPlayerInterface) {
    auto center = RemoteCommandCenter::sharedCommandCenter();
    // Stays null for a declared method without a branch below, such as Next or Seek: the caller
    // still gets an empty reply and nothing is dispatched.
    RemoteCommand* command = nullptr;
    if (name == "Play") command = &center->playCommand();
    else if (name == "Pause") command = &center->pauseCommand();
    else if (name == "PlayPause") command = &center->togglePlayPauseCommand();
    else if (name == "Stop") command = &center->stopCommand();
    // Answer first: a command may tear the player down, and the caller does not wait on its outcome.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (command) command->dispatch();
    return;
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);  // Raise and Quit: nothing to do here
}

// Each property declared in kIntrospection has a branch here, so the null returns are not reached
// for them. A property added to the XML needs its branch here as well.
GVariant* getProperty(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* property,
                      GError**, gpointer) {
  std::string p = property;
  if (std::string(interface) == kRootInterface) {
    if (p == "CanQuit" || p == "CanRaise" || p == "HasTrackList") return g_variant_new_boolean(FALSE);
    if (p == "Identity") return g_variant_new_string(state().identity.c_str());
    if (p == "SupportedUriSchemes" || p == "SupportedMimeTypes") return g_variant_new_strv(nullptr, 0);
    return nullptr;
  }
  auto center = RemoteCommandCenter::sharedCommandCenter();
  if (p == "PlaybackStatus") return g_variant_new_string(playbackStatus().c_str());
  if (p == "Metadata") return metadata();
  // Equal minimum and maximum rates tell panels that the speed cannot be changed. Rate stays 1.0
  // during a pause too; the pause shows in PlaybackStatus.
  if (p == "Rate" || p == "Volume" || p == "MinimumRate" || p == "MaximumRate") return g_variant_new_double(1.0);
  if (p == "Position") return g_variant_new_int64(0);
  if (p == "CanGoNext" || p == "CanGoPrevious" || p == "CanSeek") return g_variant_new_boolean(FALSE);
  // An enabled command without a target would do nothing when pressed, so both conditions are
  // needed before a panel is told it can play.
  if (p == "CanPlay") return g_variant_new_boolean(center->playCommand().isEnabled() && center->playCommand().targetCount() > 0);
  if (p == "CanPause")
    return g_variant_new_boolean(center->pauseCommand().isEnabled() && center->pauseCommand().targetCount() > 0);
  if (p == "CanControl") return g_variant_new_boolean(TRUE);
  return nullptr;
}

// The null entry is the property setter: the XML declares all properties read-only.
const GDBusInterfaceVTable kVTable = {methodCall, getProperty, nullptr, {}};

void infoChanged() {
  auto& s = state();
  if (!s.connection) return;
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&changed, "{sv}", "Metadata", metadata());
  g_variant_builder_add(&changed, "{sv}", "PlaybackStatus", g_variant_new_string(playbackStatus().c_str()));
  // The null destination broadcasts the signal to whoever subscribed. Both new values travel
  // inside it, so the closing list of invalidated properties is empty (the null for "as").
  // g_variant_new also ends the builder, which is why there is no separate end call.
  g_dbus_connection_emit_signal(s.connection, nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
                                "PropertiesChanged",
                                g_variant_new("(sa{sv}as)", kPlayerInterface, &changed, nullptr), nullptr);
}

void observeInfo() {
  auto& s = state();
  auto center = NowPlayingInfoCenter::defaultCenter();
  // The same center is already observed, and a second observer would send each change twice. A
  // center that was replaced compares unequal and gets its own observer.
  if (s.observedCenter.lock() == center) return;
  s.observedCenter = center;
  s.infoObserver = center->addChangeObserver(infoChanged);
}

}  // namespace

std::string DesktopMediaControls::playbackStatusForInfo(const platform::Value& info) {
  if (!info.is_object() || info.empty()) return "Stopped";
  // Only a number equal to 0 means paused. A missing rate, a rate of 0.5 or a rate given as text
  // all fall through to "Playing".
  if (const auto* rate = platform::find(info, "playbackRate"); rate && rate->is_number() && rate->get<double>() == 0)
    return "Paused";
  return "Playing";
}

bool DesktopMediaControls::start(const std::string& identity, const std::string& nameSuffix) {
  auto& s = state();
  // A second start succeeds without looking at its arguments, so the first identity and bus name
  // stay until stop().
  if (s.connection) return true;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) return false;  // no session bus: never start or autolaunch one
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!connection) {
    platform::Log::line(std::string("Desktop media controls: no session bus (") + (error ? error->message : "") + ")");
    if (error) g_error_free(error);
    return false;
  }
  // The interface lookups below return pointers into this node, so it is kept until stop() has
  // unregistered both objects.
  s.node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  s.rootId = g_dbus_connection_register_object(connection, kObjectPath, g_dbus_node_info_lookup_interface(s.node, kRootInterface),
                                               &kVTable, nullptr, nullptr, nullptr);
  s.playerId = g_dbus_connection_register_object(connection, kObjectPath,
                                                 g_dbus_node_info_lookup_interface(s.node, kPlayerInterface), &kVTable,
                                                 nullptr, nullptr, nullptr);
  s.connection = connection;
  s.identity = identity;
  s.busName = std::string("org.mpris.MediaPlayer2.") + nameSuffix;
  // Requested last, because a panel may query the player as soon as the name appears; the objects
  // and the identity are in place by then. The request completes later, so a true result means
  // connected and does not wait for the name.
  s.ownerId = g_bus_own_name_on_connection(connection, s.busName.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                           nullptr, nullptr, nullptr);
  observeInfo();
  return true;
}

void DesktopMediaControls::stop() {
  auto& s = state();
  if (!s.connection) return;
  // Removed first, so that no change is signalled while the rest is taken down. If the center is
  // already gone, its observer went with it and there is nothing to remove.
  if (auto center = s.observedCenter.lock()) center->removeChangeObserver(s.infoObserver);
  s.observedCenter.reset();
  if (s.ownerId) g_bus_unown_name(s.ownerId);
  if (s.rootId) g_dbus_connection_unregister_object(s.connection, s.rootId);
  if (s.playerId) g_dbus_connection_unregister_object(s.connection, s.playerId);
  // Writes out what is still queued before this reference to the connection is dropped.
  g_dbus_connection_flush_sync(s.connection, nullptr, nullptr);
  g_object_unref(s.connection);
  g_dbus_node_info_unref(s.node);
  // Clears the pointers, ids and names together, so that busName() is empty again and a later
  // start() begins afresh.
  s = State{};
}

bool DesktopMediaControls::isConnected() { return state().connection != nullptr; }

std::string DesktopMediaControls::busName() { return state().busName; }

}  // namespace media
