// The digests that stand for file images in the unsaved-work check: the same for the same bytes
// however they are split and whichever implementation the processor gets, different for any
// changed byte or length; and the pieces of an image are exactly what Project_Pack writes.
#include "document/store.h"
#include "project/image_digest.h"
#include "project/project_file.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<unsigned char> Random_Bytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

Image_Digest Whole(const std::vector<unsigned char>& bytes) {
    const Image_Piece piece{bytes.data(), static_cast<long>(bytes.size())};
    return Digest_Of(&piece, 1);
}

// The lengths around XXH3's internal block and stripe sizes, and the largest image.
const std::size_t LENGTHS[] = {0, 1, 3, 16, 17, 128, 129, 240, 241, 1023, 1024, 1025, 65536, 131080, 977968};

TEST(ImageDigest, IsTheSameHoweverTheBytesAreSplitAndOnEveryImplementation) {
    for (std::size_t n : LENGTHS) {
        const auto bytes = Random_Bytes(n, static_cast<unsigned>(n));
        const Image_Digest whole = Whole(bytes);
        EXPECT_EQ(whole.length, static_cast<long>(n));
        const Image_Piece one{bytes.data(), static_cast<long>(n)};
        EXPECT_EQ(Image_Hash_Portable(&one, 1), whole.hash) << n;
        if (Image_Hash_Has_Avx2()) {
            EXPECT_EQ(Image_Hash_Avx2(&one, 1), whole.hash) << n;
        }
        // Split in four at points that fall inside and across the hash's blocks, one piece empty.
        const long a = static_cast<long>(n / 7), b = static_cast<long>(n / 2), c = static_cast<long>(n - n / 5);
        const Image_Piece four[] = {{bytes.data(), a}, {bytes.data() + a, b - a}, {bytes.data() + b, 0},
                                    {bytes.data() + b, static_cast<long>(n) - b}};
        const Image_Piece three[] = {{bytes.data(), c}, {bytes.data() + c, 0}, {bytes.data() + c, static_cast<long>(n) - c}};
        for (const auto& [pieces, count] : {std::pair{four, 4}, std::pair{three, 3}}) {
            const Image_Digest split = Digest_Of(pieces, count);
            EXPECT_TRUE(Same_Image(split, whole)) << n << " bytes in " << count << " pieces";
            EXPECT_EQ(Image_Hash_Portable(pieces, count), whole.hash) << n;
            if (Image_Hash_Has_Avx2()) {
                EXPECT_EQ(Image_Hash_Avx2(pieces, count), whole.hash) << n;
            }
        }
    }
}

TEST(ImageDigest, TellsEveryChangedByteAndLength) {
    const auto bytes = Random_Bytes(977968, 7);
    const Image_Digest whole = Whole(bytes);
    for (std::size_t at : {std::size_t{0}, std::size_t{13}, std::size_t{4096}, std::size_t{500000}, bytes.size() - 1}) {
        auto changed = bytes;
        changed[at] ^= 1;
        EXPECT_FALSE(Same_Image(Whole(changed), whole)) << "byte " << at;
    }
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(Same_Image(Whole(longer), whole));
    auto shorter = bytes;
    shorter.pop_back();
    EXPECT_FALSE(Same_Image(Whole(shorter), whole));
    EXPECT_FALSE(Same_Image(Image_Digest{}, Image_Digest{})) << "no image is the same as none";
    EXPECT_TRUE(Same_Image(Whole({}), Whole({}))) << "two empty images are";
}

// For both versions and every module count, from a store full of random bytes (also in the bytes
// of modules beyond the chain and frames beyond the version's), the pieces joined are the packed
// image, and their digest is its digest.
TEST(ProjectPieces, JoinedAreExactlyWhatPackWrites) {
    static unsigned char workspace[STORE_FRAMES * FRAME_BYTES];
    static unsigned char transition[STORE_FRAMES], palette[STORE_FRAMES];
    static unsigned char packed[1000000], scratch[1000000];
    std::mt19937 random(3);
    for (auto& b : workspace) b = static_cast<unsigned char>(random());
    for (auto& b : transition) b = static_cast<unsigned char>(random());
    for (auto& b : palette) b = static_cast<unsigned char>(random());
    const unsigned char settings[3] = {200, 7, 255};
    for (int version : {1, 2})
        for (int m = 0; m <= PROJECT_MAX_MODULE; ++m) {
            SCOPED_TRACE("version " + std::to_string(version) + ", module byte " + std::to_string(m));
            const long length = Project_Pack(packed, version, m, workspace, transition, palette, settings);
            ASSERT_EQ(length, Project_File_Length(version, m));
            Image_Piece pieces[PROJECT_PIECES];
            unsigned char header[PROJECT_MAX_HEADER];
            const int count = Project_Pieces(pieces, header, scratch, version, m, workspace, transition, palette, settings);
            ASSERT_GT(count, 0);
            ASSERT_LE(count, PROJECT_PIECES);
            std::vector<unsigned char> joined;
            for (int i = 0; i < count; ++i) joined.insert(joined.end(), pieces[i].bytes, pieces[i].bytes + pieces[i].length);
            ASSERT_EQ(static_cast<long>(joined.size()), length);
            EXPECT_TRUE(std::equal(joined.begin(), joined.end(), packed));
            const Image_Piece whole{packed, length};
            EXPECT_TRUE(Same_Image(Digest_Of(pieces, count), Digest_Of(&whole, 1)));
            if (m == PROJECT_MAX_MODULE) {
                EXPECT_EQ(pieces[1].bytes, workspace) << "eight modules are hashed in place";
            }
        }
    unsigned char header[PROJECT_MAX_HEADER];
    Image_Piece pieces[PROJECT_PIECES];
    EXPECT_EQ(Project_Pieces(pieces, header, scratch, 3, 0, workspace, transition, palette, settings), 0);
    EXPECT_EQ(Project_Pieces(pieces, header, scratch, 2, 8, workspace, transition, palette, settings), 0);
}

} // namespace
