#include "project/image_digest.h"

bool Image_Hash_Has_Avx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

Image_Digest Digest_Of(const Image_Piece* pieces, int count) {
    Image_Digest digest;
    digest.length = 0;
    for (int i = 0; i < count; ++i) digest.length += pieces[i].length;
    // The vector hash reads the largest image (1 MB) in a fraction of the time of a copy of it.
    digest.hash = Image_Hash_Has_Avx2() ? Image_Hash_Avx2(pieces, count) : Image_Hash_Portable(pieces, count);
    return digest;
}
