// The region clipboard's pictures and the Edit menu's region copy, cut and paste.
#include "exchange/region_picture.h"

#include "display/palette_sheet.h"
#include "document/selection.h"
#include "document/store.h"
#include "exchange/picture_import.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <algorithm>

namespace {

// Paste_Region compares the clipboard's picture with this one: while they are equal, the region
// clipboard and its remembered position are used. It starts null, so until the first copy a
// picture found there counts as foreign.
QImage g_putThere; // the picture this editor last put on the system clipboard

void Pen_Colours(int palette, int colours[8]) {
    for (int c = 0; c < 8; ++c)
        colours[c] = Pen_Colour(palette, c);
}

} // namespace

QImage Region_Picture(const Region_Clip& clip, int palette) {
    if (clip.w <= 0 || clip.h <= 0) return QImage();
    int colours[8];
    Pen_Colours(palette, colours);
    QImage picture(clip.w, clip.h, QImage::Format_RGB32);
    // Cells lie 64 to a row whatever the clip's width, so the cell at x 3, y 2 is cells[131]. The
    // mask keeps the pen index within the eight colours.
    for (int y = 0; y < clip.h; ++y)
        for (int x = 0; x < clip.w; ++x)
            picture.setPixel(x, y, 0xFF000000u | static_cast<unsigned>(colours[clip.cells[y * 64 + x] & 7]));
    return picture;
}

// On false clip keeps its old content; the checks run before the first write to it.
bool Region_Clip_Of_Picture(const QImage& picture, int palette, Region_Clip& clip) {
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1 || picture.width() > 64 ||
        picture.height() > 8)
        return false;
    int colours[8];
    Pen_Colours(palette, colours);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    // Starting from defaults leaves nothing of an earlier clip in the cells outside the new width
    // and height.
    clip = Region_Clip{};
    clip.w = rgb.width();
    clip.h = rgb.height();
    for (int y = 0; y < clip.h; ++y)
        for (int x = 0; x < clip.w; ++x)
            clip.cells[y * 64 + x] = Nearest_Pen(rgb.pixel(x, y), colours);
    return true;
}

// When nothing could be copied, both clipboards and g_putThere stay as they were.
void Copy_Region() {
    if (!Selection_Copy()) return;
    g_putThere = Region_Picture(sRegionClip, iPaletteNum);
    SetClipboardPicture(g_putThere);
}

void Cut_Region() {
    if (!sSelection.active) return;
    // Going through Copy_Region brings the system clipboard and g_putThere in step before the cut.
    Copy_Region();
    Selection_Cut();
}

void Paste_Region() {
    const QImage held = ClipboardPicture();
    Region_Clip fromPicture;
    // Images of different formats never compare equal, so the held picture is first brought to the
    // RGB32 that Region_Picture makes. A picture that cannot become a clip leaves the region
    // clipboard in use.
    if (!held.isNull() && held.convertToFormat(QImage::Format_RGB32) != g_putThere &&
        Region_Clip_Of_Picture(held, iPaletteNum, fromPicture)) {
        sRegionClip = fromPicture;
        // A foreign picture has no place it was copied from, so it starts at the origin.
        iRegionClipX = 0;
        iRegionClipY = 0;
    }
    if (sRegionClip.w <= 0) return;
    // Where it was copied from, or the top left of what is in view when that is not.
    int x = iRegionClipX, y = iRegionClipY;
    int scrolled = 0;
    GetPanelAttribute(iPanelMain, ATTR_SCROLL_LEFT, &scrolled);
    // A column takes 16 pixels times the zoom: scrolled by 100 at zoom 2, the first column in view
    // is 100 / 32 = 3, which may be partly hidden. The lower bound of 1 prevents a division by
    // zero.
    const int firstInView = scrolled / (16 * std::max(iZoom, 1));
    // A clip at column 2 and 3 wide ends before column 5, so with column 5 first in view it moves
    // there.
    if (x >= Active_Width() || x + sRegionClip.w <= firstInView) {
        x = firstInView;
        y = 0;
    }
    int frames = 1;
    GetCtrlVal(iPanelMain, MAIN_TRANSFORM_COUNT, &frames);
    Selection_Paste(x, y, frames);
}
