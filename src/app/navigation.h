// Frame navigation: the buttons, the slider and the hold and fade fields of the current frame.
#pragma once

int Frame(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Shows Play held down while playback runs and up while it is stopped; after every user event and
// wherever the shell starts or stops playback itself.
void Show_Play_State();
