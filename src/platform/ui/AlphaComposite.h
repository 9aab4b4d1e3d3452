#pragma once
// Compositing a premultiplied ARGB32 picture over the drawing at a constant alpha, on whole pixels: what a
// fading view's kept drawing costs each frame. The image library does it one channel product after another,
// four pixels at a time; this does the very same arithmetic eight pixels at a time where the processor can,
// so the pixels are those of cairo_paint_with_alpha.

#include <cairo.h>

namespace ui {

// Composites `source` (an ARGB32 image surface) with its top-left corner at device pixel (x, y) of the
// context's current target, OVER at `alpha`, inside the context's clip. The context's transform must be the
// identity. False, having drawn nothing, when the case is not the plain one this handles (another operator,
// a target that is not an ARGB32 image in memory, a device scale, a clip that is not rectangles on whole
// pixels): the caller then paints with cairo.
bool paintWithAlphaOnWholePixels(cairo_t* cr, cairo_surface_t* source, int x, int y, double alpha);

// The 8-bit coverage cairo turns a paint's alpha into (0: the paint leaves everything as it is; 255: a plain
// paint).
int coverageOfAlpha(double alpha);

}  // namespace ui
