// Reading GIFs with giflib, frame by frame, each frame composed as a viewer shows it.
#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <string>

// Called with each composed frame (the whole logical screen, ARGB32, transparent where nothing has
// been drawn) and its delay in hundredths of a second; returns false to stop reading.
using Gif_Frame_Sink = std::function<bool(const QImage& frame, int delayCs)>;

// Decodes bytes, giving every frame to sink. The screen's size is handed to sizeOk first, before
// any pixel is decoded; when it returns false reading ends there. Returns the number of frames, or
// -1 and the reason in error (not a GIF, damaged, an image larger than maxSide on a side; when
// sizeOk or sink refuse, error is left for them to fill).
int Gif_Read_Frames(const QByteArray& bytes, int maxSide, const std::function<bool(int, int)>& sizeOk,
                    const Gif_Frame_Sink& sink, std::string& error);
