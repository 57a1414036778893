// GIF export: every frame drawn by the renderer, encoded by the GIF writer.
#include "exchange/gif_export.h"

#include "document/store.h"
#include "exchange/frame_picture.h"
#include "exchange/gif_writer.h"

#include <algorithm>
#include <vector>

namespace {

// Hold ticks of the play timer: three per hold step, 20 ms each, in hundredths of a second.
int Delay_Cs(int frame) {
    return std::max(2, 6 * (ucTransition[frame] & HOLD_MASK));
}

} // namespace

QByteArray Export_Gif(int first, int count, std::string& error) {
    std::vector<Gif_Frame> frames;
    for (int f = first; f < first + count; ++f)
        frames.push_back({Exchange_Render(f, 0), Delay_Cs(f)});
    return Gif_Encode(frames, error);
}
