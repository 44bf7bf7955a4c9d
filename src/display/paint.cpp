#include "display/paint.h"

#include <cstdint>

#include "display/display_context.h"
#include "display/well_geometry.h"

namespace zantil {
namespace {

using platform::kMemoryBytes;
using platform::kPageBytes;

// Addresses wrap inside text memory, as they do on the adapter, so a caller's
// stray position can never write outside it.
std::uint8_t& Byte(DisplayContext& ctx, int address) {
  return ctx.platform.Adapter().Memory()[address & (kMemoryBytes - 1)];
}

int CellOffset(At at) { return (at.row - 1) * 160 + (at.column - 1) * 2; }

// The same cell of the RED well for a position in the BLUE well.
At InRedWell(At at) { return {at.row, at.column + WellDistance}; }

// Calls f(page) for each page of the mask, the shown page first.
template <typename F>
void ForEachPage(const DisplayContext& ctx, int pages, F f) {
  if (pages & display::kShownPage) f(ctx.screen.pages.shown);
  if (pages & display::kDrawingPage) f(ctx.screen.pages.drawing);
}

// The attribute byte of a cell.
int Attribute(int foreground, int background) { return foreground + 16 * background; }

// Writes text (or, with text empty, `count` colour bytes) from a cell,
// stepping `step` bytes per cell.
void Paint(DisplayContext& ctx, std::string_view text, int count, bool withCharacters,
           int foreground, int background, At at, int pages, int step) {
  const auto colour = static_cast<std::uint8_t>(Attribute(foreground, background));
  ForEachPage(ctx, pages, [&](int page) {
    int address = page * kPageBytes + CellOffset(at);
    for (int i = 0; i < count; ++i, address += step) {
      if (withCharacters) Byte(ctx, address) = static_cast<std::uint8_t>(text[i]);
      Byte(ctx, address + 1) = colour;
    }
  });
}

}  // namespace

void PaintText(DisplayContext& ctx, std::string_view text, int foreground, int background, At at,
               int pages) {
  Paint(ctx, text, static_cast<int>(text.size()), true, foreground, background, at, pages, 2);
}

void PaintColourRun(DisplayContext& ctx, int count, int foreground, int background, At at,
                    int pages) {
  Paint(ctx, {}, count, false, foreground, background, at, pages, 2);
}

void PaintTextDown(DisplayContext& ctx, std::string_view text, int foreground, int background,
                   At at, int pages) {
  Paint(ctx, text, static_cast<int>(text.size()), true, foreground, background, at, pages, 160);
}

void PaintColourRunDown(DisplayContext& ctx, int count, int foreground, int background, At at,
                        int pages) {
  Paint(ctx, {}, count, false, foreground, background, at, pages, 160);
}

void PaintTextInWell(DisplayContext& ctx, int wells, std::string_view text, int foreground,
                     int background, At at, int pages) {
  if (wells & kBlueWell) PaintText(ctx, text, foreground, background, at, pages);
  if (wells & kRedWell) PaintText(ctx, text, foreground, background, InRedWell(at), pages);
}

void PaintColourRunInWell(DisplayContext& ctx, int wells, int count, int foreground, int background,
                          At at, int pages) {
  if (wells & kBlueWell) PaintColourRun(ctx, count, foreground, background, at, pages);
  if (wells & kRedWell) PaintColourRun(ctx, count, foreground, background, InRedWell(at), pages);
}

void PaintTextInWells(DisplayContext& ctx, std::string_view text, int foreground, int background,
                      At at, int pages) {
  PaintTextInWell(ctx, ctx.PlayerMask, text, foreground, background, at, pages);
}

void PaintTextInPlayerWell(DisplayContext& ctx, std::string_view text, int foreground,
                           int background, At at, int pages) {
  PaintTextInWell(ctx, ctx.CurrentPlayer, text, foreground, background, at, pages);
}

void CopyCells(DisplayContext& ctx, int count, int source, int destination) {
  // Forwards, one byte at a time: an overlapping copy to a higher address
  // repeats the first bytes, which callers may rely on.
  for (int i = 0; i < 2 * count; ++i) Byte(ctx, destination + i) = Byte(ctx, source + i);
}

void CopyCellSpan(DisplayContext& ctx, int count, At from, int fromPage, At to, int toPages) {
  const int sourcePage =
      (fromPage & display::kShownPage) ? ctx.screen.pages.shown : ctx.screen.pages.drawing;
  const int source = sourcePage * kPageBytes + CellOffset(from);
  ForEachPage(ctx, toPages,
              [&](int page) { CopyCells(ctx, count, source, page * kPageBytes + CellOffset(to)); });
}

void ClearPages(DisplayContext& ctx, int pages) {
  ForEachPage(ctx, pages, [&](int page) {
    const int base = page * kPageBytes;
    for (int i = 0; i < 80; ++i) {
      Byte(ctx, base + 2 * i) = 0x20;
      Byte(ctx, base + 2 * i + 1) = 0;
    }
    for (int row = 2; row <= 25; ++row) CopyCells(ctx, 80, base, base + (row - 1) * 160);
  });
}

}  // namespace zantil
