// The region clipboard on the system clipboard: a picture of one pixel per LED in the colours of
// a palette, and a picture read back into LEDs of the nearest pen colours, as Import picture does.
#pragma once

#include "document/transform.h"

#include <QImage>

QImage Region_Picture(const Region_Clip& clip, int palette);
// false when the picture is empty or larger than a chain (64 x 8); larger pictures are not cut.
bool Region_Clip_Of_Picture(const QImage& picture, int palette, Region_Clip& clip);

// Edit > Copy region and Cut region: the selection into the region clipboard and, as a PNG picture,
// onto the system clipboard. Paste region: the system clipboard's picture when it holds one other
// than the one put there, else the region clipboard, as a floating selection.
void Copy_Region();
void Cut_Region();
void Paste_Region();
