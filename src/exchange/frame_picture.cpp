// Frame pictures from the renderer and the frame facts exports share.
#include "exchange/frame_picture.h"

#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"
#include "wiring/shell_state.h"

#include <QPainter>

// Pictures come from the editor's live state: iFrame is set and stays changed, Show_Display paints
// the module canvases, and these are copied side by side. The other functions only read the
// transition bytes and the workspace.
QImage Exchange_Render(int frame, int level) {
    iFrame = frame;
    Show_Display(level);
    const int modules = iModuleCount + 1;
    QImage out(modules * 128, 128, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    for (int m = 0; m < modules; ++m) {
        const QImage* canvas = GetCanvasImage(iPanelMain, iModule[m]);
        if (!canvas) return QImage();
        painter.drawImage(QRect(m * 128, 0, 128, 128), *canvas);
    }
    painter.end();
    return out;
}

int Exchange_End_Marker() {
    for (int f = 0; f < iMaxFrames; ++f)
        if ((ucTransition[f] & HOLD_MASK) == END_MARKER) return f;
    return -1;
}

bool Exchange_Frame_Has_Pixels(int frame) {
    const unsigned char* bytes = ucWorkspace + frame * FRAME_BYTES;
    // Only the chain's bytes count: with iModuleCount 1, bytes 0 to 5 of each row.
    for (int row = 0; row < 8; ++row)
        for (int i = 0; i < 3 * (iModuleCount + 1); ++i)
            if (bytes[row * ROW_BYTES + i] != 0) return true;
    return false;
}

int Exchange_Default_End() {
    int end = Exchange_End_Marker();
    if (end >= 0) return end;
    end = 0;
    // Gaps do not end the scan: pixels in frames 0 and 5 give 6, and no pixels give 0.
    for (int f = 0; f < iMaxFrames; ++f)
        if (Exchange_Frame_Has_Pixels(f)) end = f + 1;
    return end;
}
