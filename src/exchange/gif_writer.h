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
constexpr int GIF_MAX_PLAYS = 65536;    // a NETSCAPE2.0 loop count of 65535, the largest it holds
constexpr int GIF_MAX_COLOURS = 256;    // entries of a colour table

// How a GIF is written, beyond its pictures.
struct Gif_Writer_Options {
    // Times the GIF plays: 0 for ever (loop count 0), 1 once (no loop extension), N: the NETSCAPE2.0
    // loop count N - 1, which viewers read as repeats after the first play.
    int plays = 0;
    // When not empty: one global colour table of these colours (at most 256) and no local tables, so
    // that tools which compose frames over one table (gifsicle -U) take the GIF apart. Every picture
    // may use these colours only; with fewer than 256 one more entry serves as transparency.
    std::vector<QRgb> globalColours;
};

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

    // Starts the file on out: width x height, written as options say.
    bool Start(QIODevice& out, int width, int height, const Gif_Writer_Options& options, std::string& error);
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
    // Add with the global colour table: the rectangle left, top, w x h of picture.
    bool Add_Global(const QImage& picture, int left, int top, int w, int h, bool first, std::string& error);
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
    std::unique_ptr<Gif_Colour_Table> global; // the global colour table, when there is one
    int globalTransparent = -1;               // its spare entry, -1 when all 256 are colours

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
