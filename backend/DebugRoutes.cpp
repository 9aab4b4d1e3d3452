// Routes for the tests of the HTTP client and the media players: echo, statuses, cookies, images, files.

#include "backend/ServicesImpl.h"

namespace backend {

void Services::Impl::registerDebugRoutes(httplib::Server& s) {}

}  // namespace backend
