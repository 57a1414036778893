// decode_picture: writes the pixels of a canvas picture beside it, already decoded (PICTURE.pixels),
// so that the editor copies them at start-up instead of decoding the PNG. Run by the build on the
// resource pictures. Usage: decode_picture PICTURE.png
#include "platform/ui/ui_qt.h"


#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: decode_picture PICTURE.png\n");
        return 2;
    }
    if (!WriteDecodedPicture(argv[1])) {
        std::fprintf(stderr, "decode_picture: cannot decode %s or write it beside it\n", argv[1]);
        return 1;
    }
    return 0;
}
