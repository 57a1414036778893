// Shared fixture of the project file tests: the editor started headless, files in a fresh folder,
// Save and Load through the menu with the file dialog answered, and checks of what a load left.
#pragma once

#include "app/app_fixture.h"
#include "project/project_file.h"

#include <QFile>

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

class ProjectTest : public AppTest {
  public:
    void SetUp() override {
        AppTest::SetUp();
        dir = TempDir();
    }

    std::string PathOf(const std::string& name) const { return dir + "/" + name; }

    // Save through the menu; the dialog answers with the path as a new name.
    std::string SaveAs(const std::string& name, int answer = FILE_SELECT_NEW) {
        const std::string path = PathOf(name);
        Popups().fileAnswers.emplace_back(answer, path);
        Trigger(MENU_SAVE);
        return path;
    }
    // Load through the menu; the dialog answers with the path as an existing file.
    static void Open(const std::string& path, int answer = FILE_SELECT_EXISTING) {
        Popups().fileAnswers.emplace_back(answer, path);
        Trigger(MENU_OPEN);
    }

    static Bytes ReadBytes(const std::string& path) {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray all = f.readAll();
        return Bytes(all.begin(), all.end());
    }
    static void WriteBytes(const std::string& path, const Bytes& bytes) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())),
                  static_cast<qint64>(bytes.size()));
    }

    // Hardware type and module count as the user sets them.
    static void Configure(int type, int m) {
        ASSERT_NO_FATAL_FAILURE(UseType(type));
        ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, m));
        ASSERT_EQ(iModuleCount, m);
    }
    static void SetSettings(int a, int b, int c) {
        SetCtrlVal(iPanelMain, MAIN_SETTING_1, a);
        SetCtrlVal(iPanelMain, MAIN_SETTING_2, b);
        SetCtrlVal(iPanelMain, MAIN_SETTING_3, c);
    }
    static std::vector<int> Settings() {
        return {Value(MAIN_SETTING_1), Value(MAIN_SETTING_2), Value(MAIN_SETTING_3)};
    }

    // Whether the editor now shows hardware type `type` with modules 0..m, in the controls too.
    static ::testing::AssertionResult InForce(int type, int m) {
        if (iHardwareTyp != type || Value(MAIN_HARDWARE) != type)
            return ::testing::AssertionFailure() << "hardware type " << iHardwareTyp << ", control "
                                                 << Value(MAIN_HARDWARE) << ", expected " << type;
        if (iMaxFrames != (type == 0 ? FRAMES_TYPE_0 : FRAMES_TYPE_1))
            return ::testing::AssertionFailure() << "capacity " << iMaxFrames;
        if (iModuleCount != m || Value(MAIN_MODULE_COUNT) != m)
            return ::testing::AssertionFailure() << "module count " << iModuleCount << ", control "
                                                 << Value(MAIN_MODULE_COUNT) << ", expected " << m;
        for (int k = 0; k < 8; ++k)
            if (Visible(iModule[k]) != (k <= m) || Visible(iProgButton[k]) != (k <= m))
                return ::testing::AssertionFailure() << "module " << k << " shown " << Visible(iModule[k]);
        return ::testing::AssertionSuccess();
    }

    // Frames 0..frames-1 hold `saved` in modules 0..m, the saved transition bytes and, if
    // withPalettes, the saved palette bytes (else 0). The modules above m are zero in the frames
    // that loading cleared (below clearedUpTo) and keep `earlier`'s bytes in the others.
    static ::testing::AssertionResult Holds(const frames::State& saved, int frames, int m, bool withPalettes,
                                            int clearedUpTo = STORE_FRAMES, const frames::State* earlier = nullptr) {
        for (int f = 0; f < frames; ++f) {
            for (int i = 0; i < FRAME_BYTES; ++i) {
                const bool stored = (i % ROW_BYTES) < 3 * (m + 1);
                const unsigned char unstored = f < clearedUpTo ? 0 : earlier->ws[f * FRAME_BYTES + i];
                const unsigned char expected = stored ? saved.ws[f * FRAME_BYTES + i] : unstored;
                if (ucWorkspace[f * FRAME_BYTES + i] != expected)
                    return ::testing::AssertionFailure()
                           << "frame " << f << " row " << i / ROW_BYTES << " byte " << i % ROW_BYTES << " is "
                           << int(ucWorkspace[f * FRAME_BYTES + i]) << ", expected " << int(expected);
            }
            if (ucTransition[f] != saved.tr[f])
                return ::testing::AssertionFailure() << "transition of frame " << f;
            if (ucPalette[f] != (withPalettes ? saved.pal[f] : 0))
                return ::testing::AssertionFailure() << "palette of frame " << f << " is " << int(ucPalette[f]);
        }
        return ::testing::AssertionSuccess();
    }

    // Frames 0..frames-1 empty, with transition and palette bytes 0.
    static ::testing::AssertionResult Cleared(int frames) {
        for (int f = 0; f < frames; ++f)
            if (auto r = frames::Same(frames::Store(f), frames::Empty(0)); !r) return r << " (frame " << f << ")";
        return ::testing::AssertionSuccess();
    }

    std::string dir;
};
