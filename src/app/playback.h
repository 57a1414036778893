// Playback: the timer callback that holds, fades and advances frames while playback runs.
#pragma once

#include "display/play_step.h"

int Play_Timer(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
