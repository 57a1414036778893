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

// One picture's GIF frame, encoded against the picture shown before it: image descriptor, colour
// table and LZW data, ready to follow its graphic control extension.
struct Gif_Encoded_Frame {
    std::vector<unsigned char> bytes; // empty: the same picture again, a frame that changes nothing
    int transparent = -1;             // the transparent index, or -1
    int keepPixel = 0; // with one colour table: the index of the top left pixel of the picture shown
};

// Encodes pictures into GIF frames with giflib into memory. It keeps no picture and touches no
// file, so encoders on several threads can each encode their own pictures at once; given the same
// two pictures every encoder with the same colour table makes the same bytes.
class Gif_Frame_Encoder {
  public:
    Gif_Frame_Encoder();
    ~Gif_Frame_Encoder();
    Gif_Frame_Encoder(const Gif_Frame_Encoder&) = delete;
    Gif_Frame_Encoder& operator=(const Gif_Frame_Encoder&) = delete;

    // Frames of width x height; with a global colour table (null: none), in its colours only, its
    // spare entry globalTransparent (-1: none) serving for transparency.
    bool Open(int width, int height, std::shared_ptr<const Gif_Colour_Table> global, int globalTransparent,
              std::string& error);
    // picture (Format_RGB32, the size given to Open) as the frame that follows before (the picture
    // shown so far, of the same size and format), or as the first frame when before is null.
    bool Encode(const QImage* before, const QImage& picture, Gif_Encoded_Frame& out, std::string& error);

  private:
    bool Encode_Global(const QImage* before, const QImage& picture, int left, int top, int w, int h,
                       Gif_Encoded_Frame& out, std::string& error);
    static int Output(GifFileType* gif, const unsigned char* data, int length);

    GifFileType* scratch = nullptr; // encodes candidate frames into buffer
    int width = 0;
    int height = 0;
    std::shared_ptr<const Gif_Colour_Table> global;
    int globalTransparent = -1;
    std::vector<unsigned char> buffer;
    // Working buffers, kept between pictures.
    std::vector<unsigned char> indices;
    std::vector<unsigned char> sampled;
    std::unique_ptr<Gif_Colour_Table> all;     // colours of the rectangle
    std::unique_ptr<Gif_Colour_Table> changed; // colours of its changed pixels
};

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
    // The next frame, encoded elsewhere against the picture before it by an encoder opened with
    // Open_Encoder; it shows until the next Add_Encoded or Finish gives its delay. A writer fed
    // this way is never given pictures with Add.
    bool Add_Encoded(Gif_Encoded_Frame&& frame, int delayOfPreviousCs, std::string& error);
    // Opens encoder for this GIF (its size and colour table), once Start has succeeded.
    bool Open_Encoder(Gif_Frame_Encoder& encoder, std::string& error) const;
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
    bool Write_Frame(int delayCs, std::string& error);
    bool Write_Keep_Frame(int delayCs, std::string& error); // a 1 x 1 frame that changes nothing
    bool Fail(const char* what, int code, std::string& error);

    static int Output(GifFileType* gif, const unsigned char* data, int length);

    QIODevice* device = nullptr;
    GifFileType* file = nullptr; // the file: header, extensions, trailer
    Gif_Frame_Encoder encoder;   // the frames given as pictures
    bool writeFailed = false;
    std::int64_t written = 0;
    int width = 0;
    int height = 0;
    std::shared_ptr<const Gif_Colour_Table> global; // the global colour table, when there is one
    int globalTransparent = -1;                     // its spare entry, -1 when all 256 are colours

    QImage shown;   // the picture the GIF shows so far (frames given as pictures)
    bool hasPending = false;
    Gif_Encoded_Frame pending; // the frame waiting for its delay
    Counts counts;
};
