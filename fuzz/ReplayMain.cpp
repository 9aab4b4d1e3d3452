// Runs one fuzz target's entry point once per file of its corpus folder (or of each file named), so that
// compilers without libFuzzer still check every seed and every crash input kept in the corpus.
//     fuzz_replay <target> <corpus folder or file>...

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using FuzzEntry = int (*)(const std::uint8_t*, std::size_t);
const std::map<std::string, FuzzEntry>& fuzzEntries();

int main(int argc, char** argv) {
  const auto& entries = fuzzEntries();
  auto entry = argc >= 2 ? entries.find(argv[1]) : entries.end();
  if (argc < 3 || entry == entries.end()) {
    std::fprintf(stderr, "usage: %s <target> <corpus folder or file>...\ntargets:", argv[0]);
    for (const auto& [name, fn] : entries) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (int i = 2; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(p)) {
        if (e.is_regular_file()) files.push_back(e.path());
      }
    } else {
      files.push_back(p);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "no corpus files\n");
    return 1;
  }
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry->second(bytes.data(), bytes.size());
  }
  std::printf("replayed %zu inputs of %s\n", files.size(), entry->first.c_str());
  return 0;
}
