// Frame navigation: the buttons, the slider and the hold and fade fields of the current frame.
#pragma once

int Frame(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
