// An animated GIF written with giflib one picture at a time: each picture after the first is
// stored as the smallest rectangle that differs from the picture before it, with its unchanged
// pixels transparent when that makes it smaller, and its own colour table of the colours it needs.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QIODevice;
struct GifFileType;
class Gif_Colour_Table;

constexpr int GIF_MAX_DELAY_CS = 65535; // the largest delay one GIF frame can carry

// Bytes giflib writes for an image's pixels (colour indices below 2^tableBits) after its
// descriptor and colour table: code size, LZW data in sub-blocks, terminator. Worked out without
// encoding, to choose the smaller way of storing a frame before giflib encodes it.
std::size_t Gif_Lzw_Bytes(const unsigned char* pixels, std::size_t count, int tableBits);

class Gif_Writer {
  public:
    Gif_Writer();
    ~Gif_Writer();
    Gif_Writer(const Gif_Writer&) = delete;
    Gif_Writer& operator=(const Gif_Writer&) = delete;

    // Starts the file on out: width x height, played loops times (0: for ever).
    bool Start(QIODevice& out, int width, int height, int loops, std::string& error);
    // The next picture (the size given to Start, any format); it shows until Add or Finish is next
    // called with its delay.
    bool Add(const QImage& picture, int delayOfPreviousCs, std::string& error);
    // Writes the last picture with its delay and ends the file; out is left open.
    bool Finish(int delayCs, std::string& error);

    // Bytes written to out so far.
    std::int64_t Bytes_Written() const { return written; }

    // How each picture after the first was stored, for tests and measurements.
    struct Counts {
        int frames = 0;      // GIF frames written
        int transparent = 0; // of them with unchanged pixels transparent
    };
    Counts Frame_Counts() const { return counts; }

  private:
    bool Encode_Pending(std::string& error);
    bool Write_Frame(int delayCs, std::string& error);
    bool Write_Keep_Frame(int delayCs, std::string& error); // a 1 x 1 transparent frame
    bool Fail(const char* what, int code, std::string& error);

    static int Output(GifFileType* gif, const unsigned char* data, int length);

    QIODevice* device = nullptr;
    GifFileType* file = nullptr;    // the file: header, extensions, trailer
    GifFileType* scratch = nullptr; // encodes candidate frames into a buffer
    std::vector<unsigned char> buffer; // what scratch wrote
    bool writeFailed = false;
    std::int64_t written = 0;
    int width = 0;
    int height = 0;

    QImage shown;   // the picture the GIF shows so far
    bool hasPending = false;
    // The chosen encoding of the pending picture: image descriptor, colour table and data.
    std::vector<unsigned char> pendingBytes;
    int pendingTransparent = -1;
    Counts counts;

    // Working buffers, kept between pictures.
    std::vector<unsigned char> indices;
    std::vector<unsigned char> sampled;
    std::unique_ptr<Gif_Colour_Table> all;     // colours of the rectangle
    std::unique_ptr<Gif_Colour_Table> changed; // colours of its changed pixels
};
