// Playback: the timer callback that holds, fades and advances frames while playback runs.
#pragma once

// What one timer tick does during playback, decided from the counters alone.
enum PlayTick : int {
    TICK_FADE_IN,  // one fade-in step, drawn darker to brighter
    TICK_HOLD,     // one hold tick, nothing drawn
    TICK_FADE_OUT, // one fade-out step; the last one also advances
    TICK_ADVANCE,  // on to the next frame
};
PlayTick Play_Tick_Kind(int fadeIn, int fadeOut, int holdTime, unsigned char fadeOutAnim);

int Play_Timer(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
