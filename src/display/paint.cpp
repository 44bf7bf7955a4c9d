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

int CellOffset(int row, int column) { return (row - 1) * 160 + (column - 1) * 2; }

// Calls f(page) for each page of the mask, the shown page first.
template <typename F>
void ForEachPage(const DisplayContext& ctx, int mask, F f) {
  if (mask & 1) f(ctx.screen.pages.shown);
  if (mask & 2) f(ctx.screen.pages.drawing);
}

int Colour(int foreground, int background) { return foreground + 16 * background; }

// Writes text (or, with text empty, `count` colour bytes) from a cell,
// stepping `step` bytes per cell.
void Paint(DisplayContext& ctx, std::string_view text, int count, bool withCharacters,
           int foreground, int background, int row, int column, int mask, int step) {
  const auto colour = static_cast<std::uint8_t>(Colour(foreground, background));
  ForEachPage(ctx, mask, [&](int page) {
    int address = page * kPageBytes + CellOffset(row, column);
    for (int i = 0; i < count; ++i, address += step) {
      if (withCharacters) Byte(ctx, address) = static_cast<std::uint8_t>(text[i]);
      Byte(ctx, address + 1) = colour;
    }
  });
}

}  // namespace

void PaintText(DisplayContext& ctx, std::string_view text, int foreground, int background, int row,
               int column, int mask) {
  Paint(ctx, text, static_cast<int>(text.size()), true, foreground, background, row, column, mask,
        2);
}

void PaintColourRun(DisplayContext& ctx, int count, int foreground, int background, int row,
                    int column, int mask) {
  Paint(ctx, {}, count, false, foreground, background, row, column, mask, 2);
}

void PaintTextDown(DisplayContext& ctx, std::string_view text, int foreground, int background,
                   int row, int column, int mask) {
  Paint(ctx, text, static_cast<int>(text.size()), true, foreground, background, row, column, mask,
        160);
}

void PaintColourRunDown(DisplayContext& ctx, int count, int foreground, int background, int row,
                        int column, int mask) {
  Paint(ctx, {}, count, false, foreground, background, row, column, mask, 160);
}

// PaintText into each well of a well mask: BLUE as given, RED shifted.
static void PaintTextInWellMask(DisplayContext& ctx, int wells, std::string_view text,
                                int foreground, int background, int row, int column, int mask) {
  if (wells & 1) PaintText(ctx, text, foreground, background, row, column, mask);
  if (wells & 2) PaintText(ctx, text, foreground, background, row, column + WellDistance, mask);
}

void PaintTextInWells(DisplayContext& ctx, std::string_view text, int foreground, int background,
                      int row, int column, int mask) {
  PaintTextInWellMask(ctx, ctx.PlayerMask, text, foreground, background, row, column, mask);
}

void PaintTextInPlayerWell(DisplayContext& ctx, std::string_view text, int foreground,
                           int background, int row, int column, int mask) {
  PaintTextInWellMask(ctx, ctx.CurrentPlayer, text, foreground, background, row, column, mask);
}

void PaintColourRunInPlayerWell(DisplayContext& ctx, int count, int foreground, int background,
                                int row, int column, int mask) {
  const int wells = ctx.CurrentPlayer;
  if (wells & 1) PaintColourRun(ctx, count, foreground, background, row, column, mask);
  if (wells & 2)
    PaintColourRun(ctx, count, foreground, background, row, column + WellDistance, mask);
}

void CopyCells(DisplayContext& ctx, int count, int source, int destination) {
  // Forwards, one byte at a time: an overlapping copy to a higher address
  // repeats the first bytes, which callers may rely on.
  for (int i = 0; i < 2 * count; ++i) Byte(ctx, destination + i) = Byte(ctx, source + i);
}

void CopyCellSpan(DisplayContext& ctx, int count, int sourceRow, int sourceColumn,
                  int sourceSelector, int destinationRow, int destinationColumn,
                  int destinationMask) {
  const int sourcePage = (sourceSelector & 1) ? ctx.screen.pages.shown : ctx.screen.pages.drawing;
  const int source = sourcePage * kPageBytes + CellOffset(sourceRow, sourceColumn);
  ForEachPage(ctx, destinationMask, [&](int page) {
    CopyCells(ctx, count, source,
              page * kPageBytes + CellOffset(destinationRow, destinationColumn));
  });
}

void ClearPages(DisplayContext& ctx, int mask) {
  ForEachPage(ctx, mask, [&](int page) {
    const int base = page * kPageBytes;
    for (int i = 0; i < 80; ++i) {
      Byte(ctx, base + 2 * i) = 0x20;
      Byte(ctx, base + 2 * i + 1) = 0;
    }
    for (int row = 2; row <= 25; ++row) CopyCells(ctx, 80, base, base + (row - 1) * 160);
  });
}

}  // namespace zantil
