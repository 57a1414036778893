// One-level undo snapshot, the frame copy buffer, and frame insertion and removal.
#include "document/undo.h"

#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <algorithm>
#include <cstring>

unsigned char ucUndoWorkspace[STORE_FRAMES * FRAME_BYTES];
unsigned char ucUndoTransition[STORE_FRAMES];
unsigned char ucUndoPalette[STORE_FRAMES];
int iUndoFrame = 0;
// The snapshot before the first edit is all zero and covers every frame, so a restore then empties
// every frame in use.
int iUndoFrameCount = STORE_FRAMES;
// The snapshot's pixel planes of the frames below this count are empty, whatever ucUndoWorkspace
// still holds there: clearing the animation marks them so instead of writing zeros over them.
int iUndoEmptyFrames = 0;
unsigned char ucCopyWorkspace[STORE_FRAMES * FRAME_BYTES];
unsigned char ucCopyTransition[STORE_FRAMES];
unsigned char ucCopyPalette[STORE_FRAMES];
int iCopyBufferLen = 0;

namespace {

std::size_t Frame_Bytes(int frames) {
    return static_cast<std::size_t>(frames) * FRAME_BYTES;
}

// A count cut to the frames left from the current one to the end of the capacity. Negative
// counts would index before or past the arrays, so they count as 0.
int Cut_Count(int n) {
    if (n < 0) n = 0;
    if (iFrame + n > iMaxFrames - 1) n = iMaxFrames - iFrame;
    return n < 0 ? 0 : n;
}

// Moves count whole frames (pixels, transition and palette bytes) inside the store.
void Move_Frames(int to, int from, int count) {
    if (count <= 0) return;
    std::memmove(ucWorkspace + Frame_Bytes(to), ucWorkspace + Frame_Bytes(from), Frame_Bytes(count));
    std::memmove(ucTransition + to, ucTransition + from, static_cast<std::size_t>(count));
    std::memmove(ucPalette + to, ucPalette + from, static_cast<std::size_t>(count));
}

} // namespace

void Undo_Mark_Empty(int frames) {
    iUndoEmptyFrames = std::max(iUndoEmptyFrames, std::clamp(frames, 0, STORE_FRAMES));
}

const unsigned char* Undo_Frame_Pixels(int f) {
    static const unsigned char empty[FRAME_BYTES] = {};
    return f < iUndoEmptyFrames ? empty : ucUndoWorkspace + Frame_Bytes(f);
}

void Undo() {
    // Frames the new snapshot does not take but the mark covered become empty in fact, so that the
    // mark can go.
    if (iUndoEmptyFrames > iMaxFrames)
        std::memset(ucUndoWorkspace + Frame_Bytes(iMaxFrames), 0, Frame_Bytes(iUndoEmptyFrames - iMaxFrames));
    iUndoEmptyFrames = 0;
    std::memcpy(ucUndoWorkspace, ucWorkspace, Frame_Bytes(iMaxFrames));
    std::memcpy(ucUndoTransition, ucTransition, static_cast<std::size_t>(iMaxFrames));
    std::memcpy(ucUndoPalette, ucPalette, static_cast<std::size_t>(iMaxFrames));
    iUndoFrame = iFrame;
    iUndoFrameCount = iMaxFrames;
}

void Undo_Restore() {
    // Only the frames the snapshot took: taken under the smaller capacity, it knows nothing of the
    // frames above it, which keep what they hold now.
    const int frames = std::min(iUndoFrameCount, iMaxFrames);
    const int empty = std::min(iUndoEmptyFrames, frames);
    std::memset(ucWorkspace, 0, Frame_Bytes(empty));
    std::memcpy(ucWorkspace + Frame_Bytes(empty), ucUndoWorkspace + Frame_Bytes(empty), Frame_Bytes(frames - empty));
    std::memcpy(ucTransition, ucUndoTransition, static_cast<std::size_t>(frames));
    std::memcpy(ucPalette, ucUndoPalette, static_cast<std::size_t>(frames));
    // A snapshot taken under the larger capacity may name a frame the smaller one no longer has.
    iFrame = std::min(iUndoFrame, iMaxFrames - 1);
}

void Frame_Copy(int n) {
    n = Cut_Count(n);
    std::memcpy(ucCopyWorkspace, ucWorkspace + Frame_Bytes(iFrame), Frame_Bytes(n));
    std::memcpy(ucCopyTransition, ucTransition + iFrame, static_cast<std::size_t>(n));
    std::memcpy(ucCopyPalette, ucPalette + iFrame, static_cast<std::size_t>(n));
    iCopyBufferLen = n;
    SetCtrlAttribute(iPanelMain, MAIN_COPY_COUNT, ATTR_VALUE, n);
}

void Frame_Paste() {
    if (iCopyBufferLen <= 0) return;
    const int n = Cut_Count(iCopyBufferLen);
    int mix = 0;
    if (GetCtrlVal(iPanelMain, MAIN_PASTE_MODE, &mix) < 0) mix = 0; // no panel: replace
    unsigned char* target = ucWorkspace + Frame_Bytes(iFrame);
    if (mix) {
        const std::size_t bytes = Frame_Bytes(n);
        for (std::size_t i = 0; i < bytes; ++i)
            target[i] |= ucCopyWorkspace[i];
    } else {
        std::memcpy(target, ucCopyWorkspace, Frame_Bytes(n));
    }
    std::memcpy(ucTransition + iFrame, ucCopyTransition, static_cast<std::size_t>(n));
    std::memcpy(ucPalette + iFrame, ucCopyPalette, static_cast<std::size_t>(n));
}

void Frame_Insert(int n) {
    n = Cut_Count(n);
    Move_Frames(iFrame + n, iFrame, iMaxFrames - iFrame - n);
    for (int j = 0; j < n; ++j)
        Frame_Clear(iFrame + j);
    SetCtrlAttribute(iPanelMain, MAIN_INSERT_COUNT, ATTR_VALUE, n);
}

void Frame_Remove(int n) {
    n = Cut_Count(n);
    Move_Frames(iFrame, iFrame + n, iMaxFrames - iFrame - n);
    // Frames coming in at the end carry palette 0, not the current palette number.
    const int first = iMaxFrames - n;
    std::memset(ucWorkspace + Frame_Bytes(first), 0, Frame_Bytes(n));
    std::memset(ucTransition + first, 0, static_cast<std::size_t>(n));
    std::memset(ucPalette + first, 0, static_cast<std::size_t>(n));
    SetCtrlAttribute(iPanelMain, MAIN_REMOVE_COUNT, ATTR_VALUE, n);
}

bool Insert_Confirm(int n) {
    // The look covers the frames asked for, even where the insert then uses fewer; it never
    // reaches before frame 0.
    const int look = std::clamp(n, 0, iMaxFrames);
    const unsigned char* first = ucWorkspace + Frame_Bytes(iMaxFrames - look);
    const unsigned char* end = ucWorkspace + Frame_Bytes(iMaxFrames);
    const bool content = std::any_of(first, end, [](unsigned char b) { return b != 0; });
    if (content && !ConfirmPopup("WARNING!", "Last frames are not empty!\n\nAre you sure?")) return false;
    Undo();
    Frame_Insert(n);
    return true;
}
