// XXH3 with 256-bit vectors; compiled with -mavx2 and called only where the processor has AVX2.
#define IMAGE_HASH_NAME Image_Hash_Avx2
#include "project/image_hash.inc"
