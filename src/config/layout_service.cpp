/*
 * Each lookup returns its own copy of one value from the layout reply, so the result may outlive
 * that reply.
 */
#include "config/layout_service.h"

platform::Value layout_service::getAllModules(const platform::Value& layout) {
  const platform::Value* modules = platform::find(layout, "modules");
  return modules ? *modules : platform::Value();
}

platform::Value layout_service::title(const platform::Value& layout) {
  const platform::Value* title = platform::find(layout, "title");
  return title ? *title : platform::Value();
}
