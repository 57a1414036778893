// The module image: the programming stream cut into pages, without the packet around each page.
#include "exchange/module_image.h"

#include "document/store.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/hooks.h"
#include "wiring/shell_state.h"

#include <algorithm>
#include <cstring>

QByteArray Module_Image_Of(const Stream_Source& src, bool full) {
    const int pages = PAGES_PER_TYPE * (src.hardwareType + 1);
    QByteArray image;
    image.reserve(pages * PAGE_DATA_BYTES);
    // The same packet builder the transfer uses, so an image can never disagree with the module.
    unsigned char packet[PACKET_BYTES];
    Stream_Position pos;
    for (int page = 0; page < pages; ++page) {
        Build_Packet(packet, page, pos, src);
        image.append(reinterpret_cast<const char*>(packet + 5), PAGE_DATA_BYTES);
        if (pos.end && !full) break;
    }
    return image;
}

QByteArray Module_Image(int module, bool full) {
    return Module_Image_Of(Stream_Source_Now(module), full);
}

void Module_Image_Take(const unsigned char* memory, int bytes, int hardwareType) {
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, hardwareType);
    Apply_Hardware_Type();
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 0);
    Apply_Module_Count();
    std::memset(ucWorkspace, 0, sizeof ucWorkspace);
    std::memset(ucTransition, 0, sizeof ucTransition);
    std::memset(ucPalette, 0, sizeof ucPalette);
    iFrame = 0;

    static const int settings[3] = {MAIN_SETTING_1, MAIN_SETTING_2, MAIN_SETTING_3};
    Stream_Source src = Stream_Source_Now(0);
    src.setting = nullptr; // the controls are what is being written
    const int frames = src.maxFrames;
    // Up to the last frame's bytes; after them the stream runs on with copies of frame 0's.
    const int total = std::min(PAGES_PER_TYPE * (hardwareType + 1) * PAGE_DATA_BYTES,
                               (hardwareType == 1 ? 3 : 0) + frames * (hardwareType == 1 ? 26 : 25));
    Stream_Position pos;
    for (int i = 0; i < total; ++i) {
        const unsigned char byte = i < bytes ? memory[i] : 0xFF;
        // Where the stream takes its next byte from: the same position fields, read before the
        // step that Stream_Next_Byte makes past it.
        const int section = pos.section < 0 && hardwareType == 0 ? 0 : pos.section;
        const int frame = pos.frame;
        if (section < 0)
            SetCtrlVal(iPanelMain, settings[section + 3], int(byte));
        else if (section == 0)
            ucWorkspace[frame * FRAME_BYTES + pos.row * ROW_BYTES + pos.plane] = byte;
        else if (section == 1)
            ucTransition[frame] = byte;
        else
            ucPalette[frame == 0 ? frames - 1 : frame - 1] = byte;
        Stream_Next_Byte(pos, src);
    }
}
