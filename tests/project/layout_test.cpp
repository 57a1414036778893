// The file layout as pure functions: lengths, offsets, the magic test, and packing and spreading
// the body, including bodies that end early or run on.
#include "document/frame_fixture.h"
#include "project/project_file.h"

#include <gtest/gtest.h>

#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The lengths come from the header, 24 bytes per module and frame, and the bytes kept once per
// frame. Version 1 holds 2621 frames with one such byte: 11 + 24 * 2621 + 2621 = 65536 for one
// module. Version 2 holds 5041 frames with two: 14 + 24 * 5041 + 2 * 5041 = 131080.
TEST(ProjectLayout, FileLengthsFollowVersionAndModuleCount) {
    const struct {
        int modules;
        long v1, v2;
    } table[] = {{1, 65536, 131080},  {2, 128440, 252064}, {3, 191344, 373048}, {4, 254248, 494032},
                 {5, 317152, 615016}, {6, 380056, 736000}, {7, 442960, 856984}, {8, 505864, 977968}};
    for (const auto& row : table) {
        // The functions take the module byte as the file stores it, one less than the number of
        // modules, so eight modules are passed as 7.
        EXPECT_EQ(Project_File_Length(1, row.modules - 1), row.v1) << row.modules << " modules";
        EXPECT_EQ(Project_File_Length(2, row.modules - 1), row.v2) << row.modules << " modules";
    }
    // Versions other than 1 and 2 and module bytes outside 0 to 7 give -1, so a caller has to test
    // the result before using it as a size.
    EXPECT_EQ(Project_File_Length(0, 0), -1);
    EXPECT_EQ(Project_File_Length(3, 0), -1);
    EXPECT_EQ(Project_File_Length(1, -1), -1);
    EXPECT_EQ(Project_File_Length(2, 8), -1);
    // Ten magic bytes and the module byte make 11; version 2 adds three settings bytes.
    EXPECT_EQ(Project_Header_Length(1), 11);
    EXPECT_EQ(Project_Header_Length(2), 14);
}

TEST(ProjectLayout, ByteOffsetsOfFrameRowModulePlane) {
    const struct {
        // The offset is header + 24 * (m + 1) * f + 3 * (m + 1) * r + 3 * k + p. With m = 2, f =
        // 1, r = 2, k = 1, p = 2 that is 72 + 18 + 3 + 2 = 95 past the header, so 106 in version
        // 1. An index outside its range gives -1, not the offset of some neighbouring byte.
        int version, m, f, r, k, p;
        long offset;
    } table[] = {
        {1, 0, 0, 0, 0, 0, 11},
        {2, 0, 0, 0, 0, 0, 14},
        {1, 2, 1, 2, 1, 2, 11 + 72 + 18 + 3 + 2},
        {2, 2, 1, 2, 1, 2, 14 + 72 + 18 + 3 + 2},
        {1, 0, 2620, 7, 0, 2, 11 + 24 * 2620 + 21 + 2},
        {2, 7, 5040, 7, 7, 2, 14 + 192 * 5040 + 168 + 21 + 2},
        {1, 7, 0, 0, 8, 0, -1},  // no module 8
        {1, 2, 0, 0, 3, 0, -1},  // module 3 is not stored with three modules
        {1, 0, 2621, 0, 0, 0, -1}, // past the capacity of version 1
        {2, 0, 0, 8, 0, 0, -1},
        {2, 0, 0, 0, 0, 3, -1},
        {2, 8, 0, 0, 0, 0, -1},
    };
    for (const auto& t : table)
        EXPECT_EQ(Project_Byte_Offset(t.version, t.m, t.f, t.r, t.k, t.p), t.offset)
            << "v" << t.version << " m " << t.m << " f " << t.f << " r " << t.r << " k " << t.k << " p " << t.p;
}

TEST(ProjectLayout, MagicIgnoresCaseAndStopsAtAZeroByte) {
    const struct {
        // Eleven chars hold ten letters and the terminator; a shorter text such as the empty one
        // is filled up with zeros.
        const char text[11];
        int version;
    } table[] = {
        {"QOBrista10", 1}, {"qobrista10", 1}, {"QOBRISTA10", 1}, {"QOBrista20", 2}, {"qObRiStA20", 2},
        {"QOBrista30", 0}, {"QOBrista1 ", 0}, {"xQOBrista1", 0}, {"QOBrist 10", 0}, {"", 0},
    };
    for (const auto& t : table) {
        unsigned char header[PROJECT_MAGIC_BYTES];
        std::memcpy(header, t.text, PROJECT_MAGIC_BYTES);
        EXPECT_EQ(Project_Version(header), t.version) << t.text;
    }
    unsigned char zero[PROJECT_MAGIC_BYTES];
    std::memcpy(zero, "QOBrista10", PROJECT_MAGIC_BYTES);
    // Puts a zero at each position in turn. The bytes after it still match, so a comparison that
    // took the zero for the end of both texts would wrongly accept the header.
    for (int at = 0; at < PROJECT_MAGIC_BYTES; ++at) {
        unsigned char header[PROJECT_MAGIC_BYTES];
        std::memcpy(header, zero, PROJECT_MAGIC_BYTES);
        header[at] = 0;
        EXPECT_EQ(Project_Version(header), 0) << "zero at " << at;
    }
}

// Frame arrays of the storage capacity with recognisable content.
struct Arrays {
    std::vector<unsigned char> ws = std::vector<unsigned char>(STORE_FRAMES * FRAME_BYTES);
    std::vector<unsigned char> tr = std::vector<unsigned char>(STORE_FRAMES);
    std::vector<unsigned char> pal = std::vector<unsigned char>(STORE_FRAMES);
    // Frame f is built from pattern tag + f, so frame 2 of Arrays(7) uses pattern 9. Two Arrays
    // with the same tag hold the same content, which the unpack test relies on.
    explicit Arrays(int tag) {
        for (int f = 0; f < STORE_FRAMES; ++f) frames::Write(ws.data(), tr.data(), pal.data(), f, frames::Pattern(tag + f));
    }
};

TEST(ProjectLayout, PackPutsEveryStoredByteAtItsOffset) {
    const unsigned char settings[3] = {0xA1, 0xB2, 0xC3};
    const Arrays a(7);
    for (int version : {1, 2})
        for (int m : {0, 3, 7}) {
            SCOPED_TRACE(::testing::Message() << "version " << version << " m " << m);
            const long length = Project_File_Length(version, m);
            // One byte more than the layout needs, set to 0xEE, to show a write past the end.
            std::vector<unsigned char> image(static_cast<std::size_t>(length) + 1, 0xEE);
            ASSERT_EQ(Project_Pack(image.data(), version, m, a.ws.data(), a.tr.data(), a.pal.data(), settings), length);
            EXPECT_EQ(image[static_cast<std::size_t>(length)], 0xEE) << "wrote past the layout";
            EXPECT_EQ(std::memcmp(image.data(), version == 1 ? "QOBrista10" : "QOBrista20", 10), 0);
            EXPECT_EQ(image[10], m);
            if (version == 2) {
                EXPECT_EQ(std::memcmp(&image[11], settings, 3), 0);
            }
            const int n = Project_Frames(version);
            const int h = Project_Header_Length(version);
            // Runs over the stored modules only, k up to m. In the workspace a row always takes
            // ROW_BYTES, while in the file it shrinks to 3 * (m + 1) bytes, so the two positions
            // drift apart unless all eight modules are stored.
            for (int f = 0; f < n; ++f)
                for (int r = 0; r < 8; ++r)
                    for (int k = 0; k <= m; ++k)
                        for (int p = 0; p < 3; ++p)
                            ASSERT_EQ(image[Project_Byte_Offset(version, m, f, r, k, p)],
                                      a.ws[f * FRAME_BYTES + r * ROW_BYTES + 3 * k + p])
                                << "f " << f << " r " << r << " k " << k << " p " << p;
            // The transitions follow the last frame record. In version 1 with one module they
            // start at 11 + 24 * 2621 = 62915, and their 2621 bytes end the file at 65536; in
            // version 2 the palette bytes come after them.
            const long transitions = h + 24L * (m + 1) * n;
            EXPECT_EQ(std::memcmp(&image[transitions], a.tr.data(), n), 0);
            if (version == 2) {
                EXPECT_EQ(std::memcmp(&image[transitions + n], a.pal.data(), n), 0);
            }
        }
}

// A body that ends anywhere fills exactly the bytes it reaches; one that runs on adds nothing.
TEST(ProjectLayout, UnpackTakesExactlyTheBytesTheBodyReaches) {
    const Arrays source(100);
    const unsigned char settings[3] = {};
    for (int version : {1, 2}) {
        const int m = 2, n = Project_Frames(version), h = Project_Header_Length(version);
        const long body = Project_File_Length(version, m) - h;
        // The 500 extra bytes keep the value 0x5A, so a body that runs on has readable bytes
        // behind it that must not turn up in the arrays.
        std::vector<unsigned char> image(static_cast<std::size_t>(body + h) + 500, 0x5A);
        Project_Pack(image.data(), version, m, source.ws.data(), source.tr.data(), source.pal.data(), settings);
        const long records = 72L * n;
        const Arrays before(9000); // stands for content the body must leave alone
        // The cuts fall inside a row, at its end, inside a later frame, around the end of the
        // records, and inside the transitions and the palette bytes. 9 * 8 * 5 + 4 = 364 is five
        // whole frames of 72 bytes and four bytes of the sixth.
        for (long available : {0L, 4L, 9L, 9L * 8 * 5 + 4, records - 1, records, records + 17, records + n,
                               records + n + 3, body, body + 500}) {
            SCOPED_TRACE(::testing::Message() << "version " << version << " available " << available);
            // Starts out equal to before, so whatever the unpacking does not reach can be compared
            // with it.
            Arrays target(9000);
            Project_Unpack_Body(image.data() + h, available, version, m, target.ws.data(), target.tr.data(),
                                target.pal.data());
            for (int f = 0; f < n; ++f)
                for (int i = 0; i < FRAME_BYTES; ++i) {
                    const int r = i / ROW_BYTES, j = i % ROW_BYTES;
                    // With three modules a file row has 9 bytes. Columns from 9 on belong to
                    // modules the file does not hold; they get -1 and must keep their old content.
                    // Frame 1, row 2, column 5 is at 72 + 18 + 5 = 95.
                    const long at = j < 9 ? 72L * f + 9L * r + j : -1;
                    const bool reached = at >= 0 && at < available;
                    ASSERT_EQ(target.ws[f * FRAME_BYTES + i], (reached ? source : before).ws[f * FRAME_BYTES + i])
                        << "frame " << f << " byte " << i;
                }
            for (int f = 0; f < n; ++f) {
                ASSERT_EQ(target.tr[f], (records + f < available ? source : before).tr[f]) << "transition " << f;
                // A version 1 body has no palette bytes, so the target's palette stays as it was
                // however long the body is.
                const bool palette = version == 2 && records + n + f < available;
                ASSERT_EQ(target.pal[f], (palette ? source : before).pal[f]) << "palette " << f;
            }
            // Frames above the file's capacity are never written.
            EXPECT_EQ(std::memcmp(target.ws.data() + n * FRAME_BYTES, before.ws.data() + n * FRAME_BYTES,
                                  (STORE_FRAMES - n) * FRAME_BYTES),
                      0);
        }
    }
}

// The records of a file into the store as Load leaves them, for every module count: each byte
// that arrived in its place, every other byte of the cleared frames zero, the rest of the frames
// above untouched. The records end right before a page that cannot be read, so that no reading
// past the bytes that arrived goes unnoticed.
TEST(ProjectLayout, TakeRecordsPlacesWhatArrivedAndClearsTheRestOfTheClearedFramesOnly) {
    const long page = sysconf(_SC_PAGESIZE);
    // Ample room for the largest records, 8 * 24 * 40 = 7680 bytes with eight modules.
    const long span = 64 * page;
    void* mapped = mmap(nullptr, static_cast<std::size_t>(span + page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* memory = static_cast<unsigned char*>(mapped);
    // The page right behind the span loses all access, so touching even one byte past the records
    // ends the test with a fault.
    ASSERT_EQ(mprotect(memory + span, static_cast<std::size_t>(page), PROT_NONE), 0);
    const int frames = 40; // records of 40 frames, the store's first 40 cleared or 20
    static unsigned char store[STORE_FRAMES * FRAME_BYTES];
    for (int m = 0; m <= PROJECT_MAX_MODULE; ++m) {
        // block is one row in the file, 3 bytes for one module and 24 for eight; whole is all 40
        // frames of 8 rows, 960 to 7680 bytes.
        const long block = 3L * (m + 1), whole = 8 * block * frames;
        // The lengths fall on and next to row ends, where copying in larger steps could reach too
        // far or leave a byte out.
        for (long available : {0L, 1L, block - 1, block, block + 1, 2 * block + 2, whole / 2 + 1, whole - block - 1,
                               whole - 2, whole - 1, whole})
            for (int cleared : {frames, frames / 2}) {
                SCOPED_TRACE(::testing::Message() << m + 1 << " modules, " << available << " bytes, " << cleared
                                                  << " frames cleared");
                // With 0 bytes available this points at the protected page itself, so then not a
                // single read is allowed.
                unsigned char* records = memory + span - available; // the last byte that arrived ends the page
                // The high bit keeps every record byte from being zero, so an arrived byte cannot
                // be mistaken for a cleared one.
                for (long i = 0; i < available; ++i) records[i] = static_cast<unsigned char>(0x80 | (i * 7 + 3));
                // The old content runs from 1 to 251 and is never zero either, so clearing a byte
                // always shows.
                for (std::size_t i = 0; i < sizeof store; ++i) store[i] = static_cast<unsigned char>(i % 251 + 1);
                Project_Take_Records(records, available, frames, m, cleared, store);
                // Goes two frames past the 40 of the file, to catch clearing or copying that runs
                // beyond the last record.
                for (long i = 0; i < long(frames + 2) * FRAME_BYTES; ++i) {
                    // Turns a store position into its place in the records. With one module, row 1
                    // column 0 is record byte 3, so with 4 bytes available it is the last one that
                    // arrived.
                    const long row = i / ROW_BYTES, j = i % ROW_BYTES, at = row * block + j;
                    const bool arrived = j < block && at < available;
                    const unsigned char before = static_cast<unsigned char>(i % 251 + 1);
                    // Arrival comes before clearing: when only 20 frames are cleared, frames 20 to
                    // 39 still receive their record bytes, and just the gaps there keep the old
                    // content.
                    const unsigned char expected =
                        arrived ? records[at] : (i < long(cleared) * FRAME_BYTES ? 0 : before);
                    ASSERT_EQ(store[i], expected) << "store byte " << i;
                }
            }
    }
    munmap(mapped, static_cast<std::size_t>(span + page));
}

} // namespace
