#pragma once
// For programs that link the web engine in instead of loading zelvor-web.so (the tests, the benchmarks):
// they call this at the start of main(), before the first web view. The program itself never calls it: it
// loads the module.

namespace web {

void registerWebKitEngine();

}  // namespace web
