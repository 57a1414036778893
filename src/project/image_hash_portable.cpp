// XXH3 for any x86-64 processor (and any other).
#define IMAGE_HASH_NAME Image_Hash_Portable
#include "project/image_hash.inc"
