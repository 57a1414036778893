// Choosing the palette of the current frame: the Palette panel, the click on its picture, and the
// log line with the new palette's colours in 4 bits per channel.
#include "display/palette_select.h"

#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/draw.h"
#include "document/history.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

namespace {

int iMarkedPalette = -1; // the strip framed on the palette picture

} // namespace

UiRect Palette_Strip(int palette) {
    return MakeRect(16 * (palette % 32), 128 * (palette / 32), 16, 128);
}

void Show_Palette_Mark(int palette) {
    if (palette < 0 || palette >= PALETTE_COUNT || palette == iMarkedPalette) return;
    CanvasSetMark(iPanelPalette, PALETTE_PICTURE, Palette_Strip(palette), PALETTE_MARK_COLOUR);
    iMarkedPalette = palette;
}

void Palette_Mark_Forget() { iMarkedPalette = -1; }

int Palette_At(int x, int y) {
    // Two columns of 32 strips, 128 x 16 pixels each; the row rounds towards minus infinity.
    return 32 * (x / 128) + (y >> 4);
}

int Palette_Select(int, int, int event, void*, int, int) {
    if (event != EV_COMMIT) return 0;
    ucPlayFlag = 0;
    DisplayPanel(iPanelPalette);
    return 0;
}

int Palette_Select_Color(int, int, int event, void*, int, int) {
    if (event != EV_LEFT_CLICK) return 0;
    int left = 0, top = 0, x = 0, y = 0;
    GetPanelAttribute(iPanelPalette, ATTR_LEFT, &left);
    GetPanelAttribute(iPanelPalette, ATTR_TOP, &top);
    GetGlobalMouseState(nullptr, &x, &y, nullptr, nullptr, nullptr);
    const int palette = Palette_At(x - left, y - top);
    // A point off the picture names no palette; the click is ignored rather than stored.
    if (palette < 0 || palette >= PALETTE_COUNT) return 0;

    iPaletteNum = palette;
    ucPalette[iFrame] = static_cast<unsigned char>(iPaletteNum & 0xFF);
    History_Record_Frame("Palette " + std::to_string(palette) + " in frame " + std::to_string(iFrame));
    Show_Display(0);

    if (GetPanelAttribute(iPanelEdit, ATTR_VISIBLE, &iVisable) < 0) iVisable = 0;
    if (!iVisable) return 0;
    sText[0] = '\0';
    for (int pen = 1; pen < 8; ++pen) {
        int colour = 0;
        CanvasGetPixel(iPanelMain, iColor[pen], MakePoint(8, 8), &colour);
        Fmt(sText, "%s 0x%x,0x%x,0x%x, ", sText, (colour & 0xFF0000) >> 20, (colour & 0xFF00) >> 12,
            (colour & 0xFF) >> 4);
    }
    Fmt(sText, "%s\n", sText);
    SetCtrlVal(iPanelEdit, EDIT_LOG, sText);
    return 0;
}
