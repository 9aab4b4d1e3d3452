#pragma once
// The stand-in back end: every web service the application calls, served over HTTP on 127.0.0.1 from the
// data files of one folder. It runs on threads of its own, so tests start it in-process on an ephemeral
// port and the program zelvor-services runs the same code stand-alone.
//
// Every request is recorded (method, path, query, headers, body) before it is answered, so that tests can
// read back what the client sent, also for requests that a fault delays or drops. Faults are set per route:
// a route is a path prefix ("/layout" covers "/layout" and "/layout/..."), optionally with query parameters
// it needs ("/layout?type=12"); the longest matching path wins, then the route with more parameters.
// The formats of the replies are described in docs/service-formats.md, the program in docs/backend.md.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace backend {

struct RequestRecord {
  std::string method, path;
  std::multimap<std::string, std::string> query;  // from the URL only, never from a form body
  platform::HeaderMap headers;
  std::string body;
  double time = 0;  // when it arrived: seconds on the steady clock (the process's monotonic clock)
};

struct Fault {
  enum Kind { None, Status, Delay, Empty, Malformed, Drop, Body, Drip, Large, Cut } kind = None;
  int status = 0;      // Status: the HTTP status to answer with
  double delay = 0;    // Delay: seconds to wait before the normal reply; Drip: seconds between its bytes
  std::string body;    // Body: the reply's text (200, application/json)
  std::size_t bytes = 0;  // Large: the size of the reply (200, application/json); Cut: the bytes sent before the cut
  int after = 0;          // the route's first `after` requests (since the server started) are answered normally
};

class Services {
 public:
  // dataDir holds the reply files (the tree's backend/data by default).
  explicit Services(std::string dataDir = defaultDataDir());
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Binds 127.0.0.1:port (0 = any free port) and serves on a thread of its own. Returns the bound port,
  // or -1 when the port cannot be bound.
  int start(int port = 0);
  // Stops serving; returns promptly also while a delayed reply is waiting or a client keeps a connection.
  void stop();
  std::string baseUrl() const;  // "http://127.0.0.1:<port>", empty when not started
  int port() const;

  std::vector<RequestRecord> requests() const;
  void clearRequests();
  // With a file, one JSON line per request is appended to it as well (empty path: none).
  void setLogFile(const std::string& path);

  void setFault(const std::string& route, Fault f);
  void clearFaults();
  // Parses "ROUTE=KIND[:ARG]": "/config=status:500", "/geo=delay:2.5", "/layout=empty",
  // "/layout=malformed", "/token=drop", "/geo=body:{...}", "/geo=drip:0.5", "/geo=large:50000000",
  // "/media/a.ts=cut:1000", "/geo=none". "ROUTE@N=..." leaves the route's first N requests alone
  // ("/layout@1=status:500"). "PATH?NAME=VALUE&...=..." covers only the requests of that path whose URL query
  // has those values ("/layout?type=12@1=status:500": the second home layout and later ones, not the settings
  // layout); its count is of those requests. nullopt when the text is not of that form.
  static std::optional<std::pair<std::string, Fault>> parseFault(const std::string& spec);
  // Sets the faults of $ZELVOR_BACKEND_FAULTS: faults as parseFault reads them, separated by blanks. False,
  // with the unreadable fault in `bad` and none set, when one is not of that form.
  bool setFaultsFromEnvironment(std::string& bad);
  // Faults separated by blanks, as $ZELVOR_BACKEND_FAULTS gives them: every one in order (none for a blank
  // text), or nullopt, with the first unreadable one in `bad`, when one of them does not parse.
  static std::optional<std::vector<std::pair<std::string, Fault>>> parseFaultList(const std::string& faults,
                                                                                  std::string* bad = nullptr);

  // Feedback tickets the ticket service has taken, oldest first: {"brand", "device", "ticket" (the ticket's
  // JSON), "time"}. With a folder (setTicketFolder, or $ZELVOR_BACKEND_TICKETS when the server is made) each
  // is also written there as a file of its own.
  std::vector<platform::Value> tickets() const;
  // The events an analytics collector ("measurement", "attribution") kept, in the order they arrived, each
  // once: {"publisher": the publisher or app id, "event": the event as sent}.
  std::vector<platform::Value> collectedEvents(const std::string& collector) const;
  void setTicketFolder(const std::string& dir);
  // Keeps the identity tokens it issues and the videos each identity watched in this file, and takes back
  // what it holds: a service restarted on the same file still knows the tokens it handed out. A file that
  // cannot be read starts empty (one console line). Before start().
  void setStateFile(const std::string& path);

  // Serves the files of dir under /media/ too (after <data>/media/, in the order added).
  void addMediaDirectory(const std::string& dir);

  // Pins the clock of the time fields of replies (geolocation) to a date (seconds since 1970); nullopt
  // follows the system clock again.
  void setFixedTime(std::optional<double> secondsSince1970);
  // The clock of the live stream and of its schedule (seconds since 1970), called on the server's
  // threads; empty: the clock of setFixedTime, else the system clock.
  void setLiveClock(std::function<double()> clock);

  static std::string defaultDataDir();

 private:
  friend struct Router;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend
