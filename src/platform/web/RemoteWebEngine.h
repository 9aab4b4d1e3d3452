#pragma once
// The program's web engine: WebKitGTK runs in a process of its own, `zelvor-web-host` beside the program
// (src/platform/webhost), and the program's web views drive their pages there over a link (WebLink.h).
//
// Kept in the program, the engine's libraries (WebKit, its script engine, GTK, speech voices) would take some
// 60 MB of the program's resident memory for as long as the engine is kept warm for the next web view, which is
// the whole run. In a process of their own they cost the program nothing; the pages are drawn into the
// program's views as pictures either way, so nothing else changes: each web view has one page in the host, its
// calls go there in order, and what the page reports (loads, failures, script messages, navigations to decide,
// pictures) comes back and reaches the web view's delegate on the main loop.
//
// What the web view asks of its page at once (its title, address, history, whether it loads) is the page's
// state as the host last reported it: the host reports it before each event, and a load asked for counts as
// loading at once. A navigation to decide waits in the host for the program's answer.
//
// The host is started the first time the display or a page is needed (the warm-up after the first screen,
// WebWarmUp.h), and ends when the program does (its end of the link closes). Should it end before, every page of
// it fails its load with kWebKitErrorEngineEnded and answers nothing more; the next web view starts a new host.

#include "platform/web/WebEngine.h"

#include <string>

namespace web {

// The host's file name, beside the program.
inline constexpr const char* kWebHostProgram = "zelvor-web-host";

// A page whose engine process ended while it was in use.
inline constexpr long kWebKitErrorEngineEnded = 901;

// An engine that runs the host program at hostPath. Lives as long as the process.
WebEngine* makeRemoteWebEngine(const std::string& hostPath);

// For test programs that check web views against the host: makes it the process's engine (before the first
// web view).
void useRemoteWebEngine(const std::string& hostPath);

}  // namespace web
