// Shared helpers of the document tests: recognisable frame contents, reading frames back from the
// store, the snapshot and the copy buffer, and whole-store comparisons that name the first
// difference.
#pragma once

#include "document/store.h"
#include "document/undo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace frames {

// One frame as the arrays hold it.
struct Content {
    // Zeroed by default, so a plain Content is an empty frame with transition 0 and palette 0.
    std::array<unsigned char, FRAME_BYTES> px{};
    unsigned char tr = 0;
    unsigned char pal = 0;
};

// Content that differs from every other tag in nearly every byte, so a frame moved to the wrong
// place or taken from the wrong array cannot pass for another.
inline Content Pattern(int tag) {
    Content c;
    // The two steps after the pixel bytes supply the transition and then the palette.
    for (int i = 0; i < FRAME_BYTES + 2; ++i) {
        // Converting a negative tag to unsigned wraps in a defined way, so tags such as -1 - f
        // give patterns of their own, apart from those of the frame numbers.
        unsigned x = static_cast<unsigned>(tag) * 2654435761u + static_cast<unsigned>(i) * 40503u + 0x9E37u;
        // The shifts and the multiplication spread tag and index over all bits, as only the low
        // byte is kept.
        x ^= x >> 13;
        x *= 0x5bd1e995u;
        x ^= x >> 15;
        const auto b = static_cast<unsigned char>(x | 1u); // never 0: a cleared byte always shows
        if (i < FRAME_BYTES)
            c.px[i] = b;
        else if (i == FRAME_BYTES)
            c.tr = b;
        else
            c.pal = b;
    }
    return c;
}

// The palette is a parameter because a frame without lit pixels can still have one.
inline Content Empty(unsigned char palette) {
    Content c;
    c.pal = palette;
    return c;
}

// The three arrays are passed in because store, snapshot and copy buffer share one layout:
// FRAME_BYTES pixel bytes per frame, and one transition and one palette byte. The index is not
// checked.
inline Content Read(const unsigned char* ws, const unsigned char* tr, const unsigned char* pal, int f) {
    Content c;
    std::memcpy(c.px.data(), ws + f * FRAME_BYTES, FRAME_BYTES);
    c.tr = tr[f];
    c.pal = pal[f];
    return c;
}
inline Content Store(int f) {
    return Read(ucWorkspace, ucTransition, ucPalette, f);
}
// The snapshot's frame f as a restore brings it back.
inline Content Snapshot(int f) {
    Content c = Read(ucUndoWorkspace, ucUndoTransition, ucUndoPalette, f);
    // Replaces the pixels just read by those Undo_Frame_Pixels gives for the frame; transition and
    // palette stay as read from the snapshot arrays.
    std::memcpy(c.px.data(), Undo_Frame_Pixels(f), FRAME_BYTES);
    return c;
}
inline Content Buffer(int i) {
    return Read(ucCopyWorkspace, ucCopyTransition, ucCopyPalette, i);
}

// The counterpart of Read: what it writes at f, Read returns unchanged.
inline void Write(unsigned char* ws, unsigned char* tr, unsigned char* pal, int f, const Content& c) {
    std::memcpy(ws + f * FRAME_BYTES, c.px.data(), FRAME_BYTES);
    tr[f] = c.tr;
    pal[f] = c.pal;
}
// Writes straight into the arrays, so it takes no snapshot and leaves iFrame alone.
inline void Put(int f, const Content& c) {
    Write(ucWorkspace, ucTransition, ucPalette, f, c);
}
// Fills the raw arrays only; iUndoFrame and iUndoFrameCount keep their values.
inline void Put_Snapshot(int f, const Content& c) {
    Write(ucUndoWorkspace, ucUndoTransition, ucUndoPalette, f, c);
}
// iCopyBufferLen is not changed, so the length of the buffer does not follow from what is put
// here.
inline void Put_Buffer(int i, const Content& c) {
    Write(ucCopyWorkspace, ucCopyTransition, ucCopyPalette, i, c);
}

// Every frame of the storage capacity, in and beyond the frame capacity, gets Pattern(base + f).
inline void Stamp_Store(int base = 0) {
    for (int f = 0; f < STORE_FRAMES; ++f)
        Put(f, Pattern(base + f));
}

// Stops at the first difference. The bytes are converted to int because a stream would print them
// as characters.
inline ::testing::AssertionResult Same(const Content& actual, const Content& expected) {
    for (int i = 0; i < FRAME_BYTES; ++i)
        if (actual.px[i] != expected.px[i])
            return ::testing::AssertionFailure() << "pixel byte " << i << " is " << int(actual.px[i])
                                                 << ", expected " << int(expected.px[i]);
    if (actual.tr != expected.tr)
        return ::testing::AssertionFailure()
               << "transition " << int(actual.tr) << ", expected " << int(expected.tr);
    if (actual.pal != expected.pal)
        return ::testing::AssertionFailure()
               << "palette " << int(actual.pal) << ", expected " << int(expected.pal);
    return ::testing::AssertionSuccess();
}

// Everything the document operations may touch, for "nothing changed" checks.
struct State {
    // In the order store, snapshot, copy buffer: pixels, transition and palette of each.
    std::vector<unsigned char> ws, tr, pal, uws, utr, upal, cws, ctr, cpal;
    int frame = 0, undoFrame = 0, undoFrames = 0, copyLen = 0;
};

inline State Take() {
    State s;
    // sizeof gives the full length because these are real arrays of single bytes; through a
    // pointer it would give the pointer's size.
    s.ws.assign(ucWorkspace, ucWorkspace + sizeof ucWorkspace);
    s.tr.assign(ucTransition, ucTransition + STORE_FRAMES);
    s.pal.assign(ucPalette, ucPalette + STORE_FRAMES);
    s.uws.assign(ucUndoWorkspace, ucUndoWorkspace + sizeof ucUndoWorkspace);
    s.utr.assign(ucUndoTransition, ucUndoTransition + STORE_FRAMES);
    s.upal.assign(ucUndoPalette, ucUndoPalette + STORE_FRAMES);
    s.cws.assign(ucCopyWorkspace, ucCopyWorkspace + sizeof ucCopyWorkspace);
    s.ctr.assign(ucCopyTransition, ucCopyTransition + STORE_FRAMES);
    s.cpal.assign(ucCopyPalette, ucCopyPalette + STORE_FRAMES);
    s.frame = iFrame;
    s.undoFrame = iUndoFrame;
    s.undoFrames = iUndoFrameCount;
    s.copyLen = iCopyBufferLen;
    return s;
}

inline ::testing::AssertionResult Unchanged(const State& before) {
    const State now = Take();
    // Returns the frame of the first differing byte, or -1 if there is none: pixel byte
    // FRAME_BYTES + 5 gives frame 1. Both sides come from Take, so their lengths agree.
    auto diff = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int unit) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return static_cast<int>(i / static_cast<std::size_t>(unit));
        return -1;
    };
    // Holds references, so the large arrays are not copied again; before and now outlive the
    // table.
    const struct {
        const char* name;
        const std::vector<unsigned char>& a;
        const std::vector<unsigned char>& b;
        int unit;
    } arrays[] = {
        {"store pixels", before.ws, now.ws, FRAME_BYTES},
        {"store transition", before.tr, now.tr, 1},
        {"store palette", before.pal, now.pal, 1},
        {"snapshot pixels", before.uws, now.uws, FRAME_BYTES},
        {"snapshot transition", before.utr, now.utr, 1},
        {"snapshot palette", before.upal, now.upal, 1},
        {"copy buffer pixels", before.cws, now.cws, FRAME_BYTES},
        {"copy buffer transition", before.ctr, now.ctr, 1},
        {"copy buffer palette", before.cpal, now.cpal, 1},
    };
    for (const auto& a : arrays) {
        const int f = diff(a.a, a.b, a.unit);
        if (f >= 0) return ::testing::AssertionFailure() << a.name << " of frame " << f << " changed";
    }
    // The counters come after the arrays, so when both changed the message names the array and
    // frame.
    if (before.frame != now.frame)
        return ::testing::AssertionFailure() << "iFrame " << before.frame << " -> " << now.frame;
    if (before.undoFrame != now.undoFrame)
        return ::testing::AssertionFailure() << "iUndoFrame " << before.undoFrame << " -> " << now.undoFrame;
    if (before.undoFrames != now.undoFrames)
        return ::testing::AssertionFailure() << "iUndoFrameCount " << before.undoFrames << " -> " << now.undoFrames;
    if (before.copyLen != now.copyLen)
        return ::testing::AssertionFailure() << "iCopyBufferLen " << before.copyLen << " -> " << now.copyLen;
    return ::testing::AssertionSuccess();
}

} // namespace frames
