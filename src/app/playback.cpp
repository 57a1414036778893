// Playback: one step of the hold and fade state machine per timer tick. The renderer arms the
// counters whenever it shows a frame during playback; this side counts them down.
#include "app/playback.h"

#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"

namespace {

constexpr int FADE_STEPS = 16;

void Advance() {
    iFrame = iFrame < iMaxFrames - 1 ? iFrame + 1 : 0;
    Show_Display(0);
}

} // namespace

PlayTick Play_Tick_Kind(int fadeIn, int fadeOut, int holdTime, unsigned char fadeOutAnim) {
    if (fadeIn > 0) return TICK_FADE_IN;
    // Every fade step's redraw sets the hold time again; once the fade-out has begun it must not
    // hold a second time.
    if (holdTime > 0 && (!fadeOutAnim || fadeOut == FADE_STEPS)) return TICK_HOLD;
    if (fadeOut > 0) return TICK_FADE_OUT;
    return TICK_ADVANCE;
}

int Play_Timer(int, int, int event, void*, int, int) {
    if (event != EV_TIMER_TICK || !ucPlayFlag) return 0;
    switch (Play_Tick_Kind(iFadeIn, iFadeOut, iHoldTime, ucFadeOutAnim)) {
    case TICK_FADE_IN:
        --iFadeIn;
        Show_Display(iFadeIn >> 2); // levels 3, 3, 3, 3, 2, ... 0
        // Cleared only after the redraw, so that the redraw arms nothing new.
        if (iFadeIn == 0) ucFadeInAnim = 0;
        break;
    case TICK_HOLD:
        --iHoldTime;
        break;
    case TICK_FADE_OUT:
        --iFadeOut;
        Show_Display((15 - iFadeOut) >> 2); // levels 0, 0, 0, 0, 1, ... 3
        if (iFadeOut == 0) {
            ucFadeOutAnim = 0;
            Advance();
        }
        break;
    case TICK_ADVANCE:
        Advance();
        break;
    }
    return 0;
}
