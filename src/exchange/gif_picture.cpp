// Export pictures composed from the LED image sheets: each LED is the 12 x 12 image the renderer
// copies from the sheet, in a 16 x 16 cell whose margins show the module canvas's background.
#include "exchange/gif_picture.h"

#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"
#include "wiring/shell_state.h"

#include <cstring>
#include <vector>

namespace {

constexpr int CELL = 16;
constexpr int LED_OFFSET = 2;
constexpr int LED_SIZE = 12;
constexpr QRgb OPAQUE = 0xFF000000u;

QRgb Sheet_Pixel(const QImage& sheet, int x, int y) {
    if (x >= sheet.width() || y >= sheet.height()) return OPAQUE;
    return sheet.pixel(x, y) | OPAQUE;
}

} // namespace

int Gif_Picture_Width(const Gif_Look& look) { return look.modules * 8 * look.scale; }
int Gif_Picture_Height(const Gif_Look& look) { return 8 * look.scale; }

Gif_Look Gif_Editor_Look(int scale) {
    Gif_Look look;
    look.modules = iModuleCount + 1;
    look.scale = scale;
    // The renderer never draws a cell's margins, so the canvas corner shows its background.
    int colour = 0;
    CanvasGetPixel(iPanelMain, iModule[0], MakePoint(0, 0), &colour);
    look.background = static_cast<unsigned>(colour) & 0xFFFFFFu;
    return look;
}

const QImage* Gif_Sheet(int palette) { return GetBitmapImage(iPaletteFade[Sheet_Index(palette)]); }

void Gif_Draw_Picture(const Gif_Look& look, const unsigned char* frame, const QImage& sheet, int level,
                      QImage& out) {
    const int width = Gif_Picture_Width(look);
    const int height = Gif_Picture_Height(look);
    if (out.width() != width || out.height() != height || out.format() != QImage::Format_RGB32)
        out = QImage(width, height, QImage::Format_RGB32);
    if (out.isNull()) return; // no memory for the picture: the caller sees a null image
    const int columns = look.modules * 8;
    const int S = look.scale;
    const int levelY = CELL * (level & 3);

    if (S < GIF_SCALE_LED_PICTURE) {
        // Each LED a square of its colour: the middle of its image on the sheet.
        QRgb colour[8];
        for (int c = 0; c < 8; ++c) colour[c] = Sheet_Pixel(sheet, CELL * c + CELL / 2, levelY + CELL / 2);
        for (int r = 0; r < 8; ++r) {
            QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(r * S));
            for (int x = 0; x < columns; ++x) {
                const QRgb c = colour[Frame_Get_Pixel(frame, x, r)];
                for (int i = 0; i < S; ++i) row[x * S + i] = c;
            }
            for (int i = 1; i < S; ++i) std::memcpy(out.scanLine(r * S + i), row, sizeof(QRgb) * width);
        }
        return;
    }

    // The 16 x 16 cell of each pen colour as a module canvas shows it.
    QRgb cell[8][CELL][CELL];
    const QRgb background = look.background | OPAQUE;
    for (int c = 0; c < 8; ++c)
        for (int y = 0; y < CELL; ++y)
            for (int x = 0; x < CELL; ++x) {
                const bool led = x >= LED_OFFSET && x < LED_OFFSET + LED_SIZE && y >= LED_OFFSET &&
                                 y < LED_OFFSET + LED_SIZE;
                cell[c][y][x] = led ? Sheet_Pixel(sheet, CELL * c + x, levelY + y) : background;
            }

    // Nearest neighbour from the 16-pixel cells: output pixel i samples cell pixel (i + 0.5) * 16 / S.
    static thread_local std::vector<int> column;
    static thread_local std::vector<int> within;
    column.resize(width);
    within.resize(width);
    for (int x = 0; x < width; ++x) {
        const int sx = (2 * x + 1) * (CELL / 2) / S;
        column[x] = sx / CELL;
        within[x] = sx % CELL;
    }
    int previousSource = -1;
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int sy = (2 * y + 1) * (CELL / 2) / S;
        if (sy == previousSource) {
            std::memcpy(row, out.scanLine(y - 1), sizeof(QRgb) * width);
            continue;
        }
        previousSource = sy;
        const int r = sy / CELL;
        const int cy = sy % CELL;
        unsigned char pens[64];
        for (int x = 0; x < columns; ++x) pens[x] = Frame_Get_Pixel(frame, x, r);
        for (int x = 0; x < width; ++x) row[x] = cell[pens[column[x]]][cy][within[x]];
    }
}
