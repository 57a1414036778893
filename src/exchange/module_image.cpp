// The module image: the programming stream cut into pages, without the packet around each page.
#include "exchange/module_image.h"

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
