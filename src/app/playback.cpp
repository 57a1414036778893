// Playback: one step of the hold and fade state machine per timer tick, on the editor's globals.
// The rules live in display/play_step; this side applies them and redraws what they showed.
#include "app/playback.h"

#include "display/renderer.h"
#include "platform/ui/ui.h"

int Play_Timer(int, int, int event, void*, int, int) {
    if (event != EV_TIMER_TICK) return 0;
    Play_State state = Play_State_Now();
    if (!state.playing) return 0;
    const Play_Tick_Result tick = Play_Tick(state, Play_Source_Now());
    Play_State_Store(state);
    for (int i = 0; i < tick.shownCount; ++i) Display_Shown(tick.shown[i]);
    return 0;
}
