// The C header on the firmware it is for: built with Debian's avr-gcc for an ATmega2560 and an
// ATmega328P and with arm-none-eabi-gcc for a Cortex-M0+, linked, its sections measured, and every
// byte read back through the header's own accessor (in a host build, and under simavr where it is
// installed) against the module image the transfer sends.
#include "cli/cli_fixture.h"
#include "exchange/module_image.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <map>

namespace {

// A run that yields no exit code of its own keeps code at -1 and err says why, so a test that
// compares code with 0 and prints err reports a missing tool, a timeout and a failed build the
// same way.
struct Tool_Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// A compiler, a linker or a simulator run to its end, bounded.
Tool_Run Run_Tool(const QString& program, const QStringList& args, const QString& folder,
                  int timeoutMs = 240000) {
    // QProcess gathers both output channels while it waits, so a tool that prints a lot is not
    // held up by a full pipe. The three ways out are: not started within 10 s, not finished within
    // timeoutMs, and finished.
    Tool_Run run;
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        run.err = "cannot start " + program.toUtf8();
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // The second wait lets the killed process be gone before QProcess is destroyed at the
        // return.
        process.kill();
        process.waitForFinished(5000);
        run.err = program.toUtf8() + " did not finish";
        return run;
    }
    // After a crash exitCode() means nothing, so a crashed tool counts as -1 and cannot pass for a
    // success.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Section sizes as `size -A` prints them.
std::map<std::string, long long> Sections(const QString& sizeTool, const QString& elf,
                                          const QString& folder) {
    // A section the tool does not list is absent from the map, not 0, so callers that may meet one
    // ask count() before at(). A failing tool is reported with EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    std::map<std::string, long long> sections;
    const Tool_Run run = Run_Tool(sizeTool, {"-A", elf}, folder);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // Only lines of a dotted name, a size and an address match: ".text 1234 0" gives 1234 under
    // ".text", while the title line and the total have no leading dot and fall out.
    // MultilineOption lets ^ and $ work on each line of the output.
    const QRegularExpression line(R"(^(\.\S+)\s+(\d+)\s+\d+\s*$)", QRegularExpression::MultilineOption);
    for (auto m = line.globalMatch(QString::fromLatin1(run.out)); m.hasNext();) {
        const auto match = m.next();
        sections[match.captured(1).toStdString()] = match.captured(2).toLongLong();
    }
    return sections;
}

// This must stay step for step what AVR_READ_BACK computes: xor the byte in, then multiply, modulo
// 2^32. The cast matters where char is signed, since 0x80 would otherwise be widened to 0xFFFFFF80
// and change the upper 24 bits too. No bytes at all give the start value 2166136261.
std::uint32_t Fnv1a(const QByteArray& bytes) {
    std::uint32_t h = 2166136261u;
    for (char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Each test saves a project, exports it as a header named anim.h in folder, compiles a small
// program around it there and compares what the accessor returns with Expected. As a struct it
// leaves its members public, which lets the free function Read_Back_On_Host use folder and Write.
struct FirmwareHeader : CliTest {
    QString folder;

    void SetUp() override {
        CliTest::SetUp();
        folder = QString::fromStdString(dir);
    }

    // Every frame of the capacity random (no end marker: the whole stream), palettes and settings
    // too, saved as name.
    void Save_Full(const std::string& name, int type, int modules, quint32 seed) {
        // Type and chain length come before the loop, which runs to iMaxFrames: a full type 1
        // project has to have 5041 frames for the sizes the tests expect.
        Set_Type(type);
        Set_Modules(modules);
        // The fixed seed gives the same bytes in each run, so a mismatch can be reproduced.
        QRandomGenerator random(seed);
        for (int f = 0; f < iMaxFrames; ++f) {
            for (int i = 0; i < FRAME_BYTES; ++i)
                ucWorkspace[f * FRAME_BYTES + i] = static_cast<unsigned char>(random.bounded(256));
            // bounded(END_MARKER) stops at END_MARKER - 1, so no frame ends the stream early,
            // whatever the two fade bits above the hold are. The shift binds tighter than the |.
            ucTransition[f] =
                static_cast<unsigned char>(random.bounded(END_MARKER) | random.bounded(4) << FADE_SHIFT);
            ucPalette[f] = static_cast<unsigned char>(random.bounded(64));
        }
        // Three different values, so settings written in the wrong order show up in the
        // comparison. They have to be set before the project is saved.
        SetCtrlVal(iPanelMain, MAIN_SETTING_1, 12);
        SetCtrlVal(iPanelMain, MAIN_SETTING_2, 200);
        SetCtrlVal(iPanelMain, MAIN_SETTING_3, 7);
        Save_Project(Path(name));
    }
    // The name "anim" gives the ANIM_ macros and anim_ functions that the C programs in this file
    // use, so the two must change together. Without "--module" in more, the whole chain is
    // exported.
    QByteArray Header(const std::string& project, const QStringList& more = {}) {
        const Cli_Run run =
            Run_Cli(QStringList{"export", QPath(project), "--format", "c", "--name", "anim"} + more);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return run.out;
    }
    // An ASSERT in here only leaves this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well. WriteOnly empties an existing file, so anim.h can be written again
    // within one test, and the QFile closes on return, before a compiler reads it.
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // The module image programming module (1-based, as the command line counts) sends, every page.
    QByteArray Image(const std::string& project, int module) {
        // With --full the image runs on past an end marker, so Expected can cut as many frames
        // from it as it needs.
        const Cli_Run run = Run_Cli({"export", QPath(project), "--format", "bin", "--module",
                                     QString::number(module), "--full", "-o", "-"});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return run.out;
    }
    // What the header's accessor must give: for each module of the header, the settings (type 1),
    // then every frame's bytes, all from the module images.
    QByteArray Expected(const std::string& project, const std::vector<int>& chainModules, int type,
                        int frames) {
        // A frame is 3 colours of 8 rows, 24 bytes, then its transition byte and, for type 1, its
        // palette byte.
        const int perFrame = type == 0 ? 25 : 26;
        const int settings = type == 0 ? 0 : 3;
        QByteArray bytes;
        for (int module : chainModules) {
            const QByteArray image = Image(project, module);
            // The settings are repeated for each module because READ_BACK writes them at the start
            // of its module loop, although the header holds them once. Cutting at frames *
            // perFrame drops the part where the stream starts over: a type 1 image has 131,072
            // bytes, of which 3 + 5041 * 26 = 131,069 are wanted and the last 3 are frame 0 again.
            bytes += image.left(settings);
            bytes += image.mid(settings, static_cast<qsizetype>(frames) * perFrame);
        }
        return bytes;
    }
};

// A C program that reads every byte through the accessor and writes it out: the settings (type 1)
// and every frame of every module of the header, module after module.
const char* READ_BACK = R"(#include "anim.h"
#include <stdio.h>
int main(void) {
    unsigned m, f, i;
    for (m = 0; m < ANIM_MODULES; ++m) {
#if ANIM_HARDWARE_TYPE == 1
        for (i = 0; i < ANIM_SETTING_BYTES; ++i) putchar(anim_setting_byte(i));
#endif
        for (f = 0; f < ANIM_ARRAY_FRAMES; ++f)
            for (i = 0; i < ANIM_FRAME_BYTES; ++i) putchar(anim_frame_byte(m, f, i));
    }
    /* Outside the ranges the accessor gives 0 rather than reading past the arrays. */
    return anim_frame_byte(ANIM_MODULES, 0, 0) != 0 || anim_frame_byte(0, ANIM_ARRAY_FRAMES, 0) != 0 ||
           anim_frame_byte(0, 0, ANIM_FRAME_BYTES) != 0;
}
)";

// The same on an AVR: the FNV-1a hash of those bytes, sent to the UART as hex, which simavr prints.
const char* AVR_READ_BACK = R"(#include "anim.h"
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
static void put(char c) { while (!(UCSR0A & (1 << UDRE0))) {} UDR0 = c; }
int main(void) {
    unsigned long h = 2166136261UL;
    unsigned m, f, i;
    int shift;
    UCSR0B = (1 << TXEN0);
    for (m = 0; m < ANIM_MODULES; ++m) {
#if ANIM_HARDWARE_TYPE == 1
        for (i = 0; i < ANIM_SETTING_BYTES; ++i) h = (h ^ anim_setting_byte(i)) * 16777619UL;
#endif
        for (f = 0; f < ANIM_ARRAY_FRAMES; ++f)
            for (i = 0; i < ANIM_FRAME_BYTES; ++i) h = (h ^ anim_frame_byte(m, f, i)) * 16777619UL;
    }
    put('H');
    for (shift = 28; shift >= 0; shift -= 4) {
        const char digit = (char)((h >> shift) & 15);
        put(digit < 10 ? '0' + digit : 'a' + digit - 10);
    }
    put('\n');
    cli();
    sleep_cpu();
    return 0;
}
)";

// The same start-up code, UART output and sleep, but no header: whatever .data this build has
// belongs to the toolchain and not to the animation.
const char* AVR_BASELINE = R"(#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
static void put(char c) { while (!(UCSR0A & (1 << UDRE0))) {} UDR0 = c; }
int main(void) {
    UCSR0B = (1 << TXEN0);
    put('H');
    cli();
    sleep_cpu();
    return 0;
}
)";

// A Cortex-M0+ image without a C library: the vector table, a reset handler that reads every byte,
// and a memory map of 2 MB of flash and 264 KB of RAM.
const char* ARM_READ_BACK = R"(#include "anim.h"
volatile unsigned long anim_hash;
void reset(void) {
    unsigned long h = 2166136261UL;
    unsigned m, f, i;
    for (m = 0; m < ANIM_MODULES; ++m)
        for (f = 0; f < ANIM_ARRAY_FRAMES; ++f)
            for (i = 0; i < ANIM_FRAME_BYTES; ++i) h = (h ^ anim_frame_byte(m, f, i)) * 16777619UL;
    anim_hash = h;
    for (;;) {}
}
extern unsigned long stack_top;
struct vector_table {
    unsigned long* stack;
    void (*reset)(void);
};
__attribute__((section(".vectors"), used)) static const struct vector_table vectors = {&stack_top, reset};
)";

// The vectors come first in .text, so they lie at the start of flash, and stack_top is the end of
// RAM, 0x20000000 + 264K = 0x20042000. .rodata has an output section of its own so that the test
// can measure the frames apart from the code. The image is linked and measured but not run.
const char* ARM_LINKER_SCRIPT = R"(MEMORY {
    FLASH (rx) : ORIGIN = 0x10000000, LENGTH = 2048K
    RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 264K
}
ENTRY(reset)
SECTIONS {
    .text : { KEEP(*(.vectors)) *(.text*) } > FLASH
    .rodata : { *(.rodata*) } > FLASH
    .data : { *(.data*) } > RAM AT > FLASH
    .bss : { *(.bss*) *(COMMON) } > RAM
    stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
)";

// The host build reads back exactly the module images' bytes, in C99 and in C++17, with no warning.
void Read_Back_On_Host(FirmwareHeader& t, const QByteArray& expected) {
    // The same text under two suffixes: the suffix makes the compiler drivers take it as C or as
    // C++.
    ASSERT_NO_FATAL_FAILURE(t.Write("read_back.c", READ_BACK));
    ASSERT_NO_FATAL_FAILURE(t.Write("read_back.cpp", READ_BACK));
    for (const auto& [compiler, source, standard] :
         {std::tuple{"cc", "read_back.c", "-std=c99"}, std::tuple{"c++", "read_back.cpp", "-std=c++17"}}) {
        SCOPED_TRACE(compiler);
        const Tool_Run build =
            Run_Tool(compiler,
                     {standard, "-Wall", "-Wextra", "-pedantic", "-Werror", "-O1", "-o", "read_back", source},
                     t.folder);
        ASSERT_EQ(build.code, 0) << build.err.toStdString();
        // The exit code carries the program's own check that indexes just outside the ranges give
        // 0, and stdout carries the bytes.
        const Tool_Run read = Run_Tool(t.folder + "/read_back", {}, t.folder);
        EXPECT_EQ(read.code, 0) << "the accessor read outside its ranges";
        // Length first, then one comparison as a whole: EXPECT_EQ on the arrays would print up to
        // a megabyte on a mismatch.
        ASSERT_EQ(read.out.size(), expected.size());
        EXPECT_TRUE(read.out == expected)
            << "the bytes read through the accessor differ from the module image";
    }
}

// The largest single module: its frames pass 64 KB, so a 16-bit pointer cannot reach all of them
// and the header has to split them and read them with far reads.
TEST_F(FirmwareHeader, AFullTypeOneModuleLinksForAnATmega2560WithItsDataInFlash) {
    const QString gcc = QStandardPaths::findExecutable("avr-gcc");
    if (gcc.isEmpty())
        GTEST_SKIP() << "no avr-gcc (scripts/setup.sh installs gcc-avr and avr-libc for the tests)";
    Save_Full("full.qob", 1, 1, 2560);
    const QByteArray header = Header("full.qob");
    ASSERT_TRUE(header.contains("#define ANIM_TOTAL_BYTES 131069\n"))
        << "3 setting bytes and 5041 frames of 26";
    ASSERT_TRUE(header.contains("131,069 bytes of flash"));
    // A part of 1260 frames is 32,760 bytes, just within the 32,767 that avr-gcc takes for one
    // object. Parts 0 to 3 hold 5040 frames and part 4 the one left over, so there must be a part
    // 4 and no part 5.
    ASSERT_TRUE(header.contains("anim_module_0_part_4["))
        << "131,066 bytes of frames in parts of 1260 frames";
    ASSERT_FALSE(header.contains("anim_module_0_part_5["));
    ASSERT_NO_FATAL_FAILURE(Write("anim.h", header));
    const QByteArray expected = Expected("full.qob", {1}, 1, FRAMES_TYPE_1);
    ASSERT_EQ(expected.size(), 131069);

    ASSERT_NO_FATAL_FAILURE(Write("avr.c", AVR_READ_BACK));
    ASSERT_NO_FATAL_FAILURE(Write("baseline.c", AVR_BASELINE));
    // Both programs are built with the same flags, otherwise their .data sizes could not be
    // compared.
    for (const char* source : {"avr.c", "baseline.c"}) {
        const Tool_Run build =
            Run_Tool(gcc,
                     {"-mmcu=atmega2560", "-Os", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "-o",
                      QString(source).replace(".c", ".elf"), source},
                     folder);
        ASSERT_EQ(build.code, 0) << source << ": " << build.err.toStdString();
    }
    const QString size = QStandardPaths::findExecutable("avr-size");
    ASSERT_FALSE(size.isEmpty());
    // Not const because [] is used on it below, which turns a missing section into 0; the const
    // baseline needs count() and at().
    auto sections = Sections(size, "avr.elf", folder);
    const auto baseline = Sections(size, "baseline.elf", folder);
    EXPECT_EQ(sections[".data"], baseline.count(".data") ? baseline.at(".data") : 0)
        << "no animation byte is copied into RAM";
    EXPECT_GE(sections[".text"], 131069) << "the data lies in flash";

    // The host check comes before the search for simavr, so the bytes are compared even where the
    // simulator is missing. A skip after a failed EXPECT still leaves the test failed.
    ASSERT_NO_FATAL_FAILURE(Read_Back_On_Host(*this, expected));

    const QString simavr = QStandardPaths::findExecutable("simavr");
    if (simavr.isEmpty()) GTEST_SKIP() << "no simavr: the AVR build was linked and measured, not run";
    const Tool_Run run = Run_Tool(simavr, {"-m", "atmega2560", "-f", "16000000", "avr.elf"}, folder);
    const QRegularExpression hash("H([0-9a-f]{8})");
    const auto match = hash.match(QString::fromLatin1(run.out + run.err));
    // Both output channels are searched for the hash line, and the simulator's exit code is not
    // used: the eight hex digits are the evidence that the program ran to its end.
    ASSERT_TRUE(match.hasMatch()) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(match.captured(1).toUInt(nullptr, 16), Fnv1a(expected))
        << "the far reads of the parts on the AVR give the module image";
}

TEST_F(FirmwareHeader, TheTextThatFilledTheRamOfAnATmega328PNowLinks) {
    const QString gcc = QStandardPaths::findExecutable("avr-gcc");
    if (gcc.isEmpty()) GTEST_SKIP() << "no avr-gcc";
    // A text scrolled across four modules, which as plain const arrays took more than its 2 KB.
    const Cli_Run text =
        Run_Cli({"text", "Hello, firmware world!", "--scroll", "--modules", "4", "-o", QPath("t.qob")});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    ASSERT_NO_FATAL_FAILURE(Write("anim.h", Header("t.qob")));
    ASSERT_NO_FATAL_FAILURE(Write("avr.c", AVR_READ_BACK));
    const Tool_Run build = Run_Tool(gcc,
                                    {"-mmcu=atmega328p", "-Os", "-std=c99", "-Wall", "-Wextra", "-pedantic",
                                     "-Werror", "-o", "avr.elf", "avr.c"},
                                    folder);
    ASSERT_EQ(build.code, 0) << build.err.toStdString();
    const auto sections = Sections(QStandardPaths::findExecutable("avr-size"), "avr.elf", folder);
    // No baseline here: .data must be absent or empty. A .text above 2048 bytes then shows a
    // program larger than the chip's whole RAM, with its frames left in flash.
    EXPECT_EQ(sections.count(".data") ? sections.at(".data") : 0, 0);
    EXPECT_GT(sections.at(".text"), 2048) << "the frames are in flash";

    // Below 64 KB the near reads (pgm_read_byte) give the module images too.
    const QString simavr = QStandardPaths::findExecutable("simavr");
    if (simavr.isEmpty()) GTEST_SKIP() << "no simavr: the AVR build was linked and measured, not run";
    const QByteArray header = Header("t.qob");
    // The number of frames follows from the text and its scrolling, so it is read from the header
    // and not written down here.
    const QRegularExpression arrayFrames("#define ANIM_ARRAY_FRAMES (\\d+)\n");
    const auto frames = arrayFrames.match(QString::fromLatin1(header));
    ASSERT_TRUE(frames.hasMatch());
    const QByteArray expected = Expected("t.qob", {1, 2, 3, 4}, 0, frames.captured(1).toInt());
    const Tool_Run run = Run_Tool(simavr, {"-m", "atmega328p", "-f", "16000000", "avr.elf"}, folder);
    const auto match = QRegularExpression("H([0-9a-f]{8})").match(QString::fromLatin1(run.out + run.err));
    ASSERT_TRUE(match.hasMatch()) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(match.captured(1).toUInt(nullptr, 16), Fnv1a(expected));
}

TEST_F(FirmwareHeader, AWholeEightModuleAnimationLinksForACortexM0PlusWithItsDataInRodata) {
    const QString gcc = QStandardPaths::findExecutable("arm-none-eabi-gcc");
    if (gcc.isEmpty())
        GTEST_SKIP() << "no arm-none-eabi-gcc (scripts/setup.sh installs gcc-arm-none-eabi for the tests)";
    Save_Full("eight.qob", 1, 8, 8);
    const QByteArray header = Header("eight.qob");
    // The settings count once for the whole chain: 3 + 8 * 5041 * 26 = 1,048,531 bytes, which fits
    // the 2 MB of flash in the linker script.
    const long long total = 3 + 8LL * FRAMES_TYPE_1 * 26;
    ASSERT_TRUE(header.contains("#define ANIM_TOTAL_BYTES " + QByteArray::number(total) + "\n"));
    ASSERT_TRUE(header.contains("#define ANIM_MODULES 8\n"));
    ASSERT_NO_FATAL_FAILURE(Write("anim.h", header));
    ASSERT_NO_FATAL_FAILURE(Write("arm.c", ARM_READ_BACK));
    ASSERT_NO_FATAL_FAILURE(Write("memory.ld", ARM_LINKER_SCRIPT));
    // -nostdlib leaves out the compiler's helper routines as well, so -lgcc brings them back; it
    // stands after arm.c because the linker looks in a library for what earlier inputs still need.
    const Tool_Run build = Run_Tool(gcc,
                                    {"-mcpu=cortex-m0plus", "-mthumb", "-Os", "-std=c99", "-Wall", "-Wextra",
                                     "-pedantic", "-Werror", "-ffreestanding", "-nostdlib", "-T", "memory.ld",
                                     "-o", "arm.elf", "arm.c", "-lgcc"},
                                    folder);
    ASSERT_EQ(build.code, 0) << build.err.toStdString();
    const auto sections = Sections(QStandardPaths::findExecutable("arm-none-eabi-size"), "arm.elf", folder);
    // ARM_READ_BACK does not read the settings, so the compiler may drop their 3 bytes; only the
    // frames must be there.
    EXPECT_GE(sections.count(".rodata") ? sections.at(".rodata") : 0, total - 3) << "every module's frames";
    EXPECT_EQ(sections.count(".data") ? sections.at(".data") : 0, 0);

    ASSERT_NO_FATAL_FAILURE(
        Read_Back_On_Host(*this, Expected("eight.qob", {1, 2, 3, 4, 5, 6, 7, 8}, 1, FRAMES_TYPE_1)));
}

TEST_F(FirmwareHeader, OneModulesHeaderEndsWithTheEndMarkerFrameAsTheStreamSendsIt) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Set_Type(type);
        Set_Modules(3);
        // Both types run in one test, so the second round must not start from the frames and end
        // marker of the first.
        Workspace_Clear();
        QRandomGenerator random(5 + type);
        // Pixels go on to frame 39, past the end marker on frame 30, so a header that stored too
        // many frames would show it in its counts.
        for (int f = 0; f < 40; ++f)
            for (int i = 0; i < FRAME_BYTES; ++i)
                ucWorkspace[f * FRAME_BYTES + i] = static_cast<unsigned char>(random.bounded(256));
        ucTransition[3] = 5;
        // Fade bits beside the end marker: the transition byte has to reach the header whole, not
        // just its hold part.
        ucTransition[30] = END_MARKER | 2 << FADE_SHIFT;
        const std::string name = "m" + std::to_string(type) + ".qob";
        Save_Project(Path(name));
        const QByteArray header = Header(name, {"--module", "2"});
        EXPECT_TRUE(header.contains("#define ANIM_MODULES 1\n"));
        EXPECT_TRUE(header.contains("#define ANIM_FRAMES 30\n")) << "the frames before the end marker";
        EXPECT_TRUE(header.contains("#define ANIM_ARRAY_FRAMES 31\n")) << "and the end-marker frame itself";
        EXPECT_TRUE(header.contains("#define ANIM_LOOP_FRAME 0\n"));
        // 31 frames make 31 * 25 = 775 bytes for type 0 and 3 + 31 * 26 = 809 for type 1.
        const long long bytes = (type == 0 ? 0 : 3) + 31LL * (type == 0 ? 25 : 26);
        EXPECT_TRUE(header.contains("#define ANIM_TOTAL_BYTES " + QByteArray::number(bytes) + "\n"));
        ASSERT_NO_FATAL_FAILURE(Write("anim.h", header));
        const QByteArray expected = Expected(name, {2}, type, 31);
        // In type 0 the transition byte ends the frame; in type 1 the palette byte follows it, so
        // it is the last but one. The cast keeps a value above 127 from comparing as negative.
        EXPECT_EQ(static_cast<unsigned char>(expected.at(expected.size() - (type == 0 ? 1 : 2))),
                  END_MARKER | 2 << FADE_SHIFT)
            << "the last frame carries the end marker";
        ASSERT_NO_FATAL_FAILURE(Read_Back_On_Host(*this, expected));
    }
}

TEST_F(FirmwareHeader, StorageAndReadCanBeChosenBeforeTheHeaderIsIncluded) {
    Set_Modules(1);
    // Pen colour 7 at x = 3 sets one bit of value 8 in each of the three colours, and the end
    // marker on frame 1 adds 63. That is the sum own.c expects, and with the two frames' 2 * 25 =
    // 50 reads it shows that each byte is fetched once through the macro.
    Frame_Set_Pixel(ucWorkspace, 3, 2, 7);
    ucTransition[1] = END_MARKER;
    Save_Project(Path("s.qob"));
    ASSERT_NO_FATAL_FAILURE(Write("anim.h", Header("s.qob")));
    // A program that keeps the data in a section of its own and counts every read.
    ASSERT_NO_FATAL_FAILURE(Write("own.c", R"(static unsigned reads;
#define ANIM_STORAGE __attribute__((section(".animation")))
#define ANIM_READ_BYTE(address) (++reads, *(address))
#include "anim.h"
int main(void) {
    unsigned f, i, sum = 0;
    for (f = 0; f < ANIM_ARRAY_FRAMES; ++f)
        for (i = 0; i < ANIM_FRAME_BYTES; ++i) sum += anim_frame_byte(0, f, i);
    return reads == ANIM_ARRAY_FRAMES * ANIM_FRAME_BYTES && sum == 8 + 8 + 8 + 63 ? 0 : 1;
}
)"));
    // Compiled and linked in two steps, because the section is measured in own.o, before the
    // linker adds anything.
    const Tool_Run build = Run_Tool(
        "cc", {"-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "-c", "-o", "own.o", "own.c"}, folder);
    ASSERT_EQ(build.code, 0) << build.err.toStdString();
    ASSERT_EQ(Run_Tool("cc", {"-o", "own", "own.o"}, folder).code, 0);
    EXPECT_EQ(Run_Tool(folder + "/own", {}, folder).code, 0) << "every byte read through ANIM_READ_BYTE";
    const auto sections = Sections("size", "own.o", folder);
    EXPECT_EQ(sections.count(".animation") ? sections.at(".animation") : 0, 50)
        << "ANIM_STORAGE placed the data";
}

} // namespace
