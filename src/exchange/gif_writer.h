// A small GIF89a encoder (Qt reads GIF but cannot write it): full-size frames, each with its own
// colour table and delay, looping for ever.
#pragma once

#include <QByteArray>
#include <QImage>

#include <string>
#include <vector>

struct Gif_Frame {
    QImage image;    // every frame the size of the first
    int delayCs = 2; // hundredths of a second
};

// The whole GIF file, or an empty array and the reason in error (no frames, sizes differ, a frame
// with more than 256 colours).
QByteArray Gif_Encode(const std::vector<Gif_Frame>& frames, std::string& error);
