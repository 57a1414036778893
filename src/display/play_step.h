// The playback state machine as pure functions over a copy of its state: what a redraw arms and
// draws, and what one timer tick does. Show_Display and Play_Timer run these on the editor's
// globals; an export runs them on a state of its own, so it shows exactly what the preview shows
// without moving the editor's frame, counters or canvases.
#pragma once

// What one timer tick does during playback, decided from the counters alone.
enum PlayTick : int {
    TICK_FADE_IN,  // one fade-in step, drawn darker to brighter
    TICK_HOLD,     // one hold tick, nothing drawn
    TICK_FADE_OUT, // one fade-out step; the last one also advances
    TICK_ADVANCE,  // on to the next frame
};
PlayTick Play_Tick_Kind(int fadeIn, int fadeOut, int holdTime, unsigned char fadeOutAnim);

constexpr int FADE_STEPS = 16;

// The playback counters and the current frame.
struct Play_State {
    int frame = 0;
    int holdTime = 0;
    int fadeIn = 0;
    int fadeOut = 0;
    unsigned char fadeInAnim = 0;
    unsigned char fadeOutAnim = 0;
    unsigned char playing = 0;
};

// The bytes of an animation that playback reads.
struct Play_Source {
    const unsigned char* transition = nullptr; // one byte per frame
    const unsigned char* palette = nullptr;    // one byte per frame
    int maxFrames = 0;                         // frame capacity
    int hardwareType = 0;                      // 0: every frame shows palette 0
    bool noFades = false;                      // read every fade field as 0 (exports only)
};

// What one redraw did: the frame and palette it took, the fields it showed and whether it drew.
struct Play_Shown {
    int labelFrame = 0; // the frame current when the redraw began: label, slider, palette
    int palette = 0;    // palette number in effect (before Sheet_Index)
    int frame = 0;      // the frame whose fields and pixels are shown (0 after an end-marker wrap)
    int hold = 0;
    int fade = 0;
    int level = 0;      // brightness level of the pixels
    bool drawn = false; // false when a fade-in was armed: fields and pixels are left as they were
};

// The state side of Show_Display(level): takes the palette, follows the end marker during
// playback, sets the hold ticks and arms the fades.
Play_Shown Play_Show(Play_State& state, const Play_Source& source, int level);

// What one timer tick did: its redraws in order (at most two: the last fade-out step and the
// advance it makes), and whether it advanced to another frame.
struct Play_Tick_Result {
    int shownCount = 0;
    Play_Shown shown[2];
    bool advanced = false;
};
// One tick of Play_Timer; does nothing while not playing.
Play_Tick_Result Play_Tick(Play_State& state, const Play_Source& source);
