// Reading GIFs with giflib, frame by frame, each frame composed as a viewer shows it: a scan of the
// blocks first (sizes and frames, nothing decoded), then the frames one at a time from the device.
#pragma once

#include <QIODevice>
#include <QImage>

#include <functional>
#include <string>

// Called with each composed frame (the whole logical screen, ARGB32, transparent where nothing has
// been drawn) and its delay in hundredths of a second; returns false to stop reading.
using Gif_Frame_Sink = std::function<bool(const QImage& frame, int delayCs)>;

// What the blocks of a GIF say before any picture is decoded.
struct Gif_Summary {
    int width = 0, height = 0; // the logical screen
    long long frames = 0;      // image blocks; counting stops past the most asked for
    long long pixels = 0;      // the images' own areas added up (what decoding them produces)
    bool framesCut = false;    // more image blocks follow than were counted
};

// How reading a GIF ended.
enum class Gif_Result { Done, Failed, Stopped, No_Memory };

// Reads the blocks of the GIF on device from its start, skipping the compressed pictures undecoded:
// the screen, the number of images (up to maxFrames + 1) and their pixels. Failed with the reason in
// error for what is not a GIF, a damaged one, or an image larger than maxSide on a side.
Gif_Result Gif_Scan(QIODevice& device, int maxSide, long long maxFrames, Gif_Summary& summary,
                    std::string& error);

// Decodes the GIF on device from its start, giving every frame to sink; frames counts them. The
// screen's size is handed to sizeOk first, before any pixel is decoded; when it returns false
// reading ends there (Stopped, error left for sizeOk to fill). Stopped too when sink returns false.
// Failed with the reason in error (not a GIF, damaged, an image larger than maxSide on a side);
// No_Memory with what could not be held in error.
Gif_Result Gif_Read_Frames(QIODevice& device, int maxSide, const std::function<bool(int, int)>& sizeOk,
                           const Gif_Frame_Sink& sink, int& frames, std::string& error);

// "64 MB" (whole mebibytes, rounded up) for a number of bytes.
std::string Mebibytes_Text(long long bytes);
