/*
 * Opens a shared library from the program's own folder through GLib and looks up one function in
 * it, turning either failure into null with a message in whyNot.
 */
#include "platform/foundation/ProgramModule.h"

#include <gmodule.h>

namespace platform {

void* ProgramModule::entryPoint(const std::string& fileName, const char* entry, std::string& whyNot) {
  std::string path = folder() + "/" + fileName;
  GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
  if (!module) {
    const char* e = g_module_error();
    whyNot = "the module " + fileName + " cannot be loaded (" + std::string(e ? e : path) +
             "); it is built beside the program";
    return nullptr;
  }
  gpointer function = nullptr;
  // A symbol can be found and still be null, so both are tested.
  if (!g_module_symbol(module, entry, &function) || !function) {
    whyNot = path + " has no " + entry + ": not a module of this program";
    return nullptr;
  }
  // Loaded for the life of the process.
  g_module_make_resident(module);
  return function;
}

}  // namespace platform
