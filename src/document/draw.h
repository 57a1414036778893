// Pen and fill drawing on the module canvases.
#pragma once

extern unsigned char ucFill;            // 0 pen mode, non-zero fill mode
extern unsigned char ucFillInfo[8 * 64]; // flood fill marks, row r column c at r * 64 + c
extern int iVisable;                    // the Edit panel's visibility as last asked
extern char sText[128];                 // where log lines are formatted

// Four-connected flood fill of one frame's planes within columns 0..width-1 from (c0, r0) with
// colour pen, using marks (8 x 64) as scratch; the pure core of the fill mode.
void Flood_Fill(unsigned char* frame, int width, int c0, int r0, unsigned char pen, unsigned char* marks);

int Module_Draw(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
