// A digest of a project file image (its length and a 64-bit hash of its bytes), so that what is
// open and what the recovery file holds can be told apart from what a save would write now without
// keeping a copy of either: two images are taken as equal when their lengths and hashes agree.
// The hash is XXH3-64, a strong non-cryptographic hash; two different images of the same length
// share it with a chance of 2^-64, far below any other cause of a wrong title mark.
#pragma once

#include <cstdint>

// A run of bytes; an image is the concatenation of its pieces.
struct Image_Piece {
    const unsigned char* bytes = nullptr;
    long length = 0;
};

struct Image_Digest {
    long length = -1; // -1: no image
    std::uint64_t hash = 0;
};

// Whether both are digests of images, and of the same one.
inline bool Same_Image(const Image_Digest& a, const Image_Digest& b) {
    return a.length >= 0 && a.length == b.length && a.hash == b.hash;
}

// The digest of the concatenation of count pieces: the same however the bytes are split.
Image_Digest Digest_Of(const Image_Piece* pieces, int count);

// The two implementations Digest_Of chooses between (by what the processor can do); they give the
// same hash for the same bytes. Exposed for tests.
std::uint64_t Image_Hash_Portable(const Image_Piece* pieces, int count);
std::uint64_t Image_Hash_Avx2(const Image_Piece* pieces, int count); // only where the CPU has AVX2
bool Image_Hash_Has_Avx2();
