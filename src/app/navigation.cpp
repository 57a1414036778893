// Frame navigation: moving the current frame, starting and stopping playback, and the hold and fade
// fields of the current frame.
#include "app/navigation.h"

#include "app/panels.h"
#include "display/frame_view.h"
#include "display/renderer.h"
#include "document/history.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"

// Moves the current frame and edits its hold and fade bits in ucTransition. One callback serves
// all these controls: cases that end in break go on to the redraw, while Stop and Play return
// early because they leave the frame alone. Show_Play_State then brings the Play button in line
// with ucPlayFlag.
int Frame(int, int control, int event, void*, int, int) {
    // Only the slider acts while its value is still changing; the other controls wait for the
    // commit.
    if (event == EV_VALUE_CHANGED && control != MAIN_FRAME) return 0;
    if (event != EV_COMMIT && event != EV_VALUE_CHANGED) return 0;

    int value = 0;
    switch (control) {
    case MAIN_STOP:
        // Stopping redraws nothing; the onion skin, which playback hides, comes back at once.
        if (ucPlayFlag) {
            ucPlayFlag = 0;
            Show_Onion_Skin();
        }
        Show_Play_State();
        return 0;
    case MAIN_PLAY:
        ucPlayFlag = 1;
        Show_Play_State();
        return 0;
    case MAIN_FIRST:
        ucPlayFlag = 0;
        iFrame = 0;
        break;
    case MAIN_NEXT:
        ucPlayFlag = 0;
        // Stops at the last frame, iMaxFrames - 1, without wrapping to 0.
        if (iFrame < iMaxFrames - 1) ++iFrame;
        break;
    case MAIN_PREV:
        ucPlayFlag = 0;
        if (iFrame > 0) --iFrame;
        break;
    case MAIN_HOLD:
        ucPlayFlag = 0;
        GetCtrlVal(iPanelMain, MAIN_HOLD, &value);
        // Replaces the hold bits only, so the fade survives; written before the history entry,
        // which is to record the new value.
        ucTransition[iFrame] = static_cast<unsigned char>((ucTransition[iFrame] & ~HOLD_MASK) | (value & HOLD_MASK));
        History_Record_Frame("Set hold " + std::to_string(value & HOLD_MASK) + " in frame " + std::to_string(iFrame));
        break;
    case MAIN_FADE:
        ucPlayFlag = 0;
        GetCtrlVal(iPanelMain, MAIN_FADE, &value);
        // The fade is cut to two bits, so 5 would be stored as 1.
        ucTransition[iFrame] = static_cast<unsigned char>((ucTransition[iFrame] & HOLD_MASK) | ((value & 3) << FADE_SHIFT));
        History_Record_Frame("Set fade " + std::to_string(value & 3) + " in frame " + std::to_string(iFrame));
        break;
    case MAIN_FRAME:
        // Playback goes on from the chosen frame.
        if (GetCtrlVal(iPanelMain, MAIN_FRAME, &value) < 0) return 0;
        if (value < 0 || value >= iMaxFrames) return 0;
        iFrame = value;
        break;
    default:
        return 0;
    }
    Show_Display(0);
    Show_Play_State();
    return 0;
}

void Show_Play_State() {
    const int playing = ucPlayFlag ? 1 : 0;
    // Starts at a value that matches neither state, so the button is still set if the read leaves
    // it untouched.
    int down = -1;
    GetCtrlAttribute(iPanelMain, MAIN_PLAY, ATTR_DOWN, &down);
    if (down != playing) SetCtrlAttribute(iPanelMain, MAIN_PLAY, ATTR_DOWN, playing);
}
