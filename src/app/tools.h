// The drawing tool buttons (line, rectangle, select) and the label that names the tool in use.
#pragma once

// A tool button: chooses its tool, or goes back to the pen or fill mode when it is in use already.
int Tool_Select(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Names the tool in use ("Drawing: line") beside the tool buttons.
void Show_Tool();
