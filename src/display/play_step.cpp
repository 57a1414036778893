// The playback state machine: the arming that every redraw does and the steps of the timer tick,
// over a state passed in, so the preview and the exports share one set of rules.
#include "display/play_step.h"

#include "document/store.h"

PlayTick Play_Tick_Kind(int fadeIn, int fadeOut, int holdTime, unsigned char fadeOutAnim) {
    if (fadeIn > 0) return TICK_FADE_IN;
    // Every fade step's redraw sets the hold time again; once the fade-out has begun it must not
    // hold a second time.
    if (holdTime > 0 && (!fadeOutAnim || fadeOut == FADE_STEPS)) return TICK_HOLD;
    if (fadeOut > 0) return TICK_FADE_OUT;
    return TICK_ADVANCE;
}

Play_Shown Play_Show(Play_State& s, const Play_Source& source, int level) {
    Play_Shown shown;
    shown.labelFrame = s.frame;
    shown.level = level;
    shown.palette = source.hardwareType == 0 ? 0 : source.palette[s.frame];

    // During playback the end marker sends playback back to frame 0; the palette stays the one
    // taken above until the next redraw.
    int hold = source.transition[s.frame] & HOLD_MASK;
    if (hold == END_MARKER && s.playing) {
        s.frame = 0;
        hold = source.transition[0] & HOLD_MASK;
    }
    s.holdTime = hold * 3;
    const int fade = source.noFades ? 0 : source.transition[s.frame] >> FADE_SHIFT;
    shown.frame = s.frame;
    shown.hold = hold;
    shown.fade = fade;
    shown.drawn = true;

    // A fade-in leaves drawing to the timer's first fade step.
    if (!s.fadeInAnim && !s.fadeOutAnim && s.playing) {
        switch (fade) {
        case 0:
            s.fadeIn = 0;
            s.fadeOut = 0;
            break;
        case 1:
            s.fadeIn = FADE_STEPS;
            s.fadeOut = 0;
            s.fadeInAnim = 1;
            shown.drawn = false;
            break;
        case 2:
            s.fadeIn = 0;
            s.fadeOut = FADE_STEPS;
            s.fadeOutAnim = 1;
            break;
        default:
            s.fadeIn = FADE_STEPS;
            s.fadeOut = FADE_STEPS;
            s.fadeInAnim = 1;
            s.fadeOutAnim = 1;
            shown.drawn = false;
            break;
        }
    }
    return shown;
}

namespace {

void Advance(Play_State& s, const Play_Source& source, Play_Tick_Result& result) {
    s.frame = s.frame < source.maxFrames - 1 ? s.frame + 1 : 0;
    result.shown[result.shownCount++] = Play_Show(s, source, 0);
    result.advanced = true;
}

} // namespace

Play_Tick_Result Play_Tick(Play_State& s, const Play_Source& source) {
    Play_Tick_Result result;
    if (!s.playing) return result;
    switch (Play_Tick_Kind(s.fadeIn, s.fadeOut, s.holdTime, s.fadeOutAnim)) {
    case TICK_FADE_IN:
        --s.fadeIn;
        result.shown[result.shownCount++] = Play_Show(s, source, s.fadeIn >> 2); // levels 3, 3, 3, 3, 2, ... 0
        // Cleared only after the redraw, so that the redraw arms nothing new.
        if (s.fadeIn == 0) s.fadeInAnim = 0;
        break;
    case TICK_HOLD:
        --s.holdTime;
        break;
    case TICK_FADE_OUT:
        --s.fadeOut;
        result.shown[result.shownCount++] = Play_Show(s, source, (15 - s.fadeOut) >> 2); // levels 0, ... 3
        if (s.fadeOut == 0) {
            s.fadeOutAnim = 0;
            Advance(s, source, result);
        }
        break;
    case TICK_ADVANCE:
        Advance(s, source, result);
        break;
    }
    return result;
}
