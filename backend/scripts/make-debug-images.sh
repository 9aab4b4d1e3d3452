#!/usr/bin/env bash
# Writes backend/data/debug/image.png and image.jpg: a 16x12 picture (four coloured quarters) that the
# image tests of the HTTP client decode. Needs a C compiler, libpng-dev and libjpeg-dev.
set -euo pipefail
out="$(cd "$(dirname "$0")/../data/debug" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/make.c" <<'C'
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <jpeglib.h>
#include <png.h>
enum { W = 16, H = 12 };
static void pixel(int x, int y, unsigned char* p) {
  /* red, green, blue and white quarters */
  int right = x >= W / 2, bottom = y >= H / 2;
  static const unsigned char c[4][3] = {{220, 40, 40}, {40, 180, 60}, {40, 60, 220}, {250, 250, 250}};
  const unsigned char* q = c[bottom * 2 + right];
  p[0] = q[0]; p[1] = q[1]; p[2] = q[2];
}
int main(int argc, char** argv) {
  unsigned char rows[H][W * 3];
  for (int y = 0; y < H; ++y) for (int x = 0; x < W; ++x) pixel(x, y, &rows[y][x * 3]);
  FILE* f = fopen(argv[1], "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < H; ++y) png_write_row(png, rows[y]);
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  fclose(f);
  struct jpeg_compress_struct cinfo;
  struct jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  f = fopen(argv[2], "wb");
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = W; cinfo.image_height = H; cinfo.input_components = 3; cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < H; ++y) { JSAMPROW row = rows[y]; jpeg_write_scanlines(&cinfo, &row, 1); }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  fclose(f);
  (void)argc;
  return 0;
}
C
cc -O1 -o "$work/make" "$work/make.c" -lpng -ljpeg
"$work/make" "$out/image.png" "$out/image.jpg"
ls -l "$out/image.png" "$out/image.jpg"
