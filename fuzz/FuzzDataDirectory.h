#pragma once
// A private data directory for the fuzz targets that go through the stores' files: made once per process
// (under $TMPDIR; /dev/shm is a good choice for speed), removed at exit, and set as the program's data
// directory.

#include "platform/foundation/Paths.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& fuzzDataDirectory() {
  static const std::string dir = [] {
    std::string base = std::filesystem::temp_directory_path().string() + "/zelvor-fuzz-XXXXXX";
    if (!mkdtemp(base.data())) std::abort();
    static std::string made = base;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return base;
  }();
  platform::Paths::setDataDirectory(dir);
  return dir;
}

// Writes the bytes to a file of the data directory (parents made), replacing what was there.
inline void writeFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}
