// The main() of the test programs that play real media or show web pages: the engines the program loads as
// modules are linked into these programs instead, and registered here before any test runs
// (zelvor_engine_tests in cmake/Zelvor.cmake says which).
#if ZELVOR_TEST_GST
#include "platform/gst/GstBackend.h"
#endif
#if ZELVOR_TEST_WEBKIT
#include "platform/webkit/WebKitEngine.h"
#endif
#ifdef ZELVOR_TEST_WEB_HOST
#include "platform/web/RemoteWebEngine.h"
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv) {
#if ZELVOR_TEST_GST
  media::registerGstBackend();
#endif
#if ZELVOR_TEST_WEBKIT
  web::registerWebKitEngine();
#endif
#ifdef ZELVOR_TEST_WEB_HOST
  web::useRemoteWebEngine(ZELVOR_TEST_WEB_HOST);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
