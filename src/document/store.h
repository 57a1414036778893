// The animation store: every frame's pixel planes, transition byte and palette number, the current
// frame, the frame capacity, the module count, the pen colour and the shared playback state.
#pragma once

#include <cstddef>
#include <string>

constexpr int STORE_FRAMES = 5041;     // storage capacity of every frame array
constexpr int FRAME_BYTES = 192;       // 8 rows x 8 module slots x 3 colour planes
constexpr int ROW_BYTES = 24;
constexpr int FRAMES_TYPE_0 = 2621;
constexpr int FRAMES_TYPE_1 = 5041;
constexpr int HOLD_MASK = 0x3F;        // transition byte: hold field
constexpr int FADE_SHIFT = 6;          // transition byte: fade field in bits 6-7
constexpr int END_MARKER = 63;         // hold field value that ends the animation

extern unsigned char ucWorkspace[STORE_FRAMES * FRAME_BYTES];
extern unsigned char ucTransition[STORE_FRAMES];
extern unsigned char ucPalette[STORE_FRAMES];

extern int iFrame;
extern int iMaxFrames;
extern int iModuleCount;
extern unsigned char ucPenColor;
extern int iPaletteNum;

extern unsigned char ucPlayFlag;
extern int iFadeIn;
extern int iFadeOut;
extern int iHoldTime;
extern unsigned char ucFadeInAnim;
extern unsigned char ucFadeOutAnim;

// Byte offset of (column x, row y, plane p) within one frame.
constexpr int Pixel_Offset(int x, int y, int p) { return y * ROW_BYTES + 3 * (x >> 3) + p; }
// Colour index of a pixel of one frame's planes; the pure core of Get_Pixel. Inline: a redraw
// reads every LED of the frame and of the frame strip's thumbnails.
inline unsigned char Frame_Get_Pixel(const unsigned char* frame, int x, int y) {
    const int bit = x & 7;
    const unsigned char* slot = frame + Pixel_Offset(x, y, 0);
    return static_cast<unsigned char>(((slot[0] >> bit) & 1) | (((slot[1] >> bit) & 1) << 1) |
                                      (((slot[2] >> bit) & 1) << 2));
}
// Sets a pixel of one frame's planes; the pure core of Set_Pixel.
void Frame_Set_Pixel(unsigned char* frame, int x, int y, unsigned char colour);

int Active_Width(); // 8 x (iModuleCount + 1)

// How many frames an animation uses, said one way everywhere (the memory meter, qobrista-cli
// info): "frames in use: 25 (0–24), end marker in frame 25", or without an end marker (endMarker
// -1) "frames in use: all 2621 (0–2620), no end marker".
std::string Frames_In_Use_Text(int endMarker, int capacity);

void Set_Pixel(int x, int y, unsigned char colour);
unsigned char Get_Pixel(int x, int y);
void Frame_Clear(int f);
void Workspace_Clear();
