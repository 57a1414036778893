// One-pixel shifts of the current frame and the frame step built on them.
#include "document/shift.h"

#include "document/store.h"
#include "document/undo.h"

#include <cstring>

namespace {

unsigned char* Current_Frame() {
    return ucWorkspace + iFrame * FRAME_BYTES;
}

} // namespace

// Vertical shifts move whole rows, inactive module slots included.
void Frame_Shift(unsigned char* frame, int lastModule, Direction direction) {
    switch (direction) {
    case DIR_UP:
        std::memmove(frame, frame + ROW_BYTES, 7 * ROW_BYTES);
        std::memset(frame + 7 * ROW_BYTES, 0, ROW_BYTES);
        return;
    case DIR_DOWN:
        std::memmove(frame + ROW_BYTES, frame, 7 * ROW_BYTES);
        std::memset(frame, 0, ROW_BYTES);
        return;
    case DIR_LEFT:
        // Horizontal shifts run one carry per plane through the active modules only; bit 0 is a
        // module's leftmost column, so moving left is a shift right within the byte.
        for (int r = 0; r < 8; ++r) {
            unsigned char* row = frame + r * ROW_BYTES;
            unsigned char carry[3] = {0, 0, 0};
            for (int m = lastModule; m >= 0; --m) {
                for (int p = 0; p < 3; ++p) {
                    unsigned char& b = row[3 * m + p];
                    const unsigned char out = b & 1u;
                    b = static_cast<unsigned char>((b >> 1) | (carry[p] << 7));
                    carry[p] = out;
                }
            }
        }
        return;
    case DIR_RIGHT:
        for (int r = 0; r < 8; ++r) {
            unsigned char* row = frame + r * ROW_BYTES;
            unsigned char carry[3] = {0, 0, 0};
            for (int m = 0; m <= lastModule; ++m) {
                for (int p = 0; p < 3; ++p) {
                    unsigned char& b = row[3 * m + p];
                    const unsigned char out = static_cast<unsigned char>(b >> 7);
                    b = static_cast<unsigned char>((b << 1) | carry[p]);
                    carry[p] = out;
                }
            }
        }
        return;
    }
}

void Shift_Up() { Frame_Shift(Current_Frame(), iModuleCount, DIR_UP); }
void Shift_Down() { Frame_Shift(Current_Frame(), iModuleCount, DIR_DOWN); }
void Shift_Left() { Frame_Shift(Current_Frame(), iModuleCount, DIR_LEFT); }
void Shift_Right() { Frame_Shift(Current_Frame(), iModuleCount, DIR_RIGHT); }

void Shift_Frame(Direction direction) {
    switch (direction) {
    case DIR_UP: Shift_Up(); break;
    case DIR_DOWN: Shift_Down(); break;
    case DIR_LEFT: Shift_Left(); break;
    case DIR_RIGHT: Shift_Right(); break;
    }
}

void Frame_Step(Direction direction) {
    Undo();
    if (iFrame < iMaxFrames - 1) {
        Frame_Copy(1);
        ++iFrame;
        Frame_Insert(1);
        Frame_Paste();
        iCopyBufferLen = 0; // the step's own copy is not left for the user to paste
    }
    Shift_Frame(direction);
}
