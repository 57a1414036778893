// The animation store: frame arrays, editor scalars, pixel access and clearing.
#include "document/store.h"

#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"
#include "wiring/hooks.h"

#include <cstring>
#include <string>

// Keeps an animation as three arrays indexed by the same frame number, next to the scalars that
// select what an edit acts on. Pixel calls resolve to the frame in iFrame and then to one bit in
// each of three neighbouring plane bytes. Both clearing functions write all three arrays, so a
// frame's pixels, transition and palette number stay in step. Coordinates and frame numbers are
// used as given; callers keep them in range.
unsigned char ucWorkspace[STORE_FRAMES * FRAME_BYTES];
unsigned char ucTransition[STORE_FRAMES];
unsigned char ucPalette[STORE_FRAMES];

int iFrame = 0;
// The capacity in force, at most STORE_FRAMES: frames 0..iMaxFrames-1 are in use, though the
// arrays are larger.
int iMaxFrames = FRAMES_TYPE_0;
// Index of the last active module, not a count: 1 means two modules and 16 columns.
int iModuleCount = 1;
unsigned char ucPenColor = 0;
int iPaletteNum = 0;

unsigned char ucPlayFlag = 0;
int iFadeIn = 0;
int iFadeOut = 0;
int iHoldTime = 0;
unsigned char ucFadeInAnim = 0;
unsigned char ucFadeOutAnim = 0;

void Frame_Set_Pixel(unsigned char* frame, int x, int y, unsigned char colour) {
    // For x 10, y 2 the mask is 4 and the slot starts at byte 2 * 24 + 3 = 51; colour 5 sets that
    // bit in bytes 51 and 53 and clears it in 52.
    const unsigned char mask = static_cast<unsigned char>(1u << (x & 7));
    unsigned char* slot = frame + Pixel_Offset(x, y, 0);
    for (int p = 0; p < 3; ++p) {
        if (colour & (1u << p))
            slot[p] |= mask;
        else
            slot[p] &= static_cast<unsigned char>(~mask);
    }
}

int Active_Width() {
    return 8 * (iModuleCount + 1);
}

void Set_Pixel(int x, int y, unsigned char colour) {
    Frame_Set_Pixel(ucWorkspace + iFrame * FRAME_BYTES, x, y, colour);
}

unsigned char Get_Pixel(int x, int y) {
    return Frame_Get_Pixel(ucWorkspace + iFrame * FRAME_BYTES, x, y);
}

void Frame_Clear(int f) {
    std::memset(ucWorkspace + f * FRAME_BYTES, 0, FRAME_BYTES);
    ucTransition[f] = 0;
    ucPalette[f] = static_cast<unsigned char>(iPaletteNum);
}

void Workspace_Clear() {
    // The snapshot is left alone: New takes it just before, so a restore brings the animation back.
    const std::size_t bytes = static_cast<std::size_t>(iMaxFrames) * FRAME_BYTES;
    // Only frames below the current capacity are cleared; those above it keep their bytes.
    std::memset(ucWorkspace, 0, bytes);
    std::memset(ucTransition, 0, static_cast<std::size_t>(iMaxFrames));
    std::memset(ucPalette, static_cast<unsigned char>(iPaletteNum), static_cast<std::size_t>(iMaxFrames));
    iFrame = 0;
    Request_Redraw(0);
    ResetTextBox(iPanelEdit, EDIT_LOG, "New\n");
}

std::string Frames_In_Use_Text(int endMarker, int capacity) {
    // The frames before the marker are the animation; the marker's own frame is not shown.
    auto span = [](int frames) {
        // A marker in frame 0 leaves no frames before it, so no range is shown.
        if (frames <= 0) return std::string();
        if (frames == 1) return std::string(" (0)");
        return " (0–" + std::to_string(frames - 1) + ")";
    };
    if (endMarker < 0)
        return Words::arg(Words::tr("frames in use: all %1%2, no end marker"), {std::to_string(capacity), span(capacity)});
    return Words::arg(Words::tr("frames in use: %1%2, end marker in frame %3"),
                      {std::to_string(endMarker), span(endMarker), std::to_string(endMarker)});
}
