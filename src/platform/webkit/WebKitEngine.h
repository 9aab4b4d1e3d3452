#pragma once
// For programs that run the web engine in their own process (the engine's host program, the tests, the
// benchmarks): they call this at the start of main(), before the first web view. The program itself never
// calls it: its engine is the host's (platform/web/RemoteWebEngine.h).

namespace web {

void registerWebKitEngine();

}  // namespace web
