/*
 * Sends each line to a replaceable sink, or to standard error when there is none. The mutex stays
 * locked while the sink runs, so a sink must not log or replace itself.
 */
#include "platform/foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& sinkRef() {
  static std::function<void(const std::string&)> s;
  return s;
}
}  // namespace

void Log::line(std::string_view text) {
  std::lock_guard lock(logMutex());
  std::string s(text);
  if (auto& sink = sinkRef()) {
    sink(s);
    return;
  }
  std::fprintf(stderr, "%s\n", s.c_str());
}

void Log::linef(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list copy;
  // vsnprintf uses up its argument list, so the measuring pass works on a copy.
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // The count leaves out the terminator: "abc" gives 3 and needs 4 bytes.
  std::vector<char> buf(n > 0 ? size_t(n) + 1 : 1);
  std::vsnprintf(buf.data(), buf.size(), format, ap);
  va_end(ap);
  line(buf.data());
}

void Log::setSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(logMutex());
  sinkRef() = std::move(sink);
}

}  // namespace platform
