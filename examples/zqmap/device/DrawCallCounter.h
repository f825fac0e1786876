// How many drawing operations a frame cost.
#pragma once

namespace zqmap {

/// Counts the drawing library's calls into cairo that put pixels on a
/// surface (fills, strokes, paints, masks, glyph and layout shows), for the
/// heads-up line of `zqmap view`. The count is taken where the program and
/// cairo meet: the program defines those cairo functions itself, so that
/// the dynamic linker binds the drawing library's calls to them first, and
/// each one counts and passes the call on to cairo's own
/// (device/CairoCallHooks.cpp, built into the program only: elsewhere the
/// count stays 0). This touches no pixel and needs no hook in the libraries.
class DrawCallCounter {
public:
    static void Reset();
    static unsigned long Count();
    static void Add();
};

}  // namespace zqmap
