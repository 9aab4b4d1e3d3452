#pragma once
// Libraries under us keep registries and caches for the life of the process on purpose (GLib's type system,
// fontconfig's and Pango's font caches, GStreamer's registry and plugins). LeakSanitizer is told, so that
// sanitised builds report only our own leaks.
//
// This defines the sanitizer runtime's hooks: include it in one file of each program, one the program itself
// links (RunLoop.cpp for the programs that link the platform; the zelvor program's main.cpp, whose
// application is a module the runtime would not look into).

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libfontconfig.so\n"
         "leak:libpango-1.0.so\nleak:libpangoft2-1.0.so\nleak:libpangocairo-1.0.so\n"
         "leak:libgstreamer-1.0.so\nleak:libgstbase-1.0.so\nleak:libgstpbutils-1.0.so\nleak:libgstvideo-1.0.so\n"
         "leak:libgstaudio-1.0.so\nleak:libgsttag-1.0.so\nleak:libgstapp-1.0.so\nleak:libgstplayback.so\n"
         "leak:libsoup-3.0.so\nleak:libgstadaptivedemux2.so\nleak:libgstsoup.so\nleak:libavcodec.so\n"
         "leak:libgstlibav.so\nleak:libgstcoreelements.so\nleak:libgsttypefindfunctions.so\n"
         "leak:libsrt-gnutls.so\n"
         "leak:libwebkit2gtk-4.1.so\nleak:libjavascriptcoregtk-4.1.so\nleak:libgtk-3.so\nleak:libgdk-3.so\n"
         "leak:libdbus-1.so\nleak:libatk-1.0.so\nleak:libatk-bridge-2.0.so\nleak:libatspi.so\nleak:libX11.so\n"
         "leak:libEGL_mesa.so\nleak:libgallium\nleak:libepoxy.so\nleak:libharfbuzz.so\nleak:libgdk_pixbuf-2.0.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
