// Shifting the current frame by one pixel, and the frame step that builds movement from it.
#pragma once

enum Direction : int { DIR_UP, DIR_DOWN, DIR_LEFT, DIR_RIGHT };

// The shift of a direction on one frame's planes, modules 0..lastModule active: the pure core of
// the four shifts below.
void Frame_Shift(unsigned char* frame, int lastModule, Direction direction);
void Shift_Up();
void Shift_Down();
void Shift_Left();
void Shift_Right();
// The shift of a direction, applied to the current frame.
void Shift_Frame(Direction direction);
void Frame_Step(Direction direction);
