// File > Export Image: the PNG the viewer writes is the export tool's --alpha picture of that image,
// byte for byte; a taken name is replaced only when the user answers Yes; a failed write says why
// and leaves nothing behind.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "app/program_run.h"
#include "dos/drive_table.h"
#include "dos/temp_dir.h"
#include "opendlg/opendlg.h"
#include "support/run_command.h"

namespace {

using platform::win::testing::PressKey;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// A Windows icon: a 16 x 16 entry of 4 bits with AND and XOR patterns (transparent and inverting
// pels among them) and a 24 x 24 PNG entry with graded alpha.
fixture::Bytes TwoEntryIcon() {
    fixture::WinImage mono, png;
    mono.cx = mono.cy = 16;
    mono.bitCount = 4;
    png.cx = png.cy = 24;
    std::vector<uint32_t> argb(24 * 24);
    for (size_t i = 0; i < argb.size(); i++)
        argb[i] = (static_cast<uint32_t>(i % 256) << 24) | (i * 0x10203u & 0xFFFFFF);
    png.png = fixture::EncodePng(24, 24, argb);
    return fixture::WinFile(1, {mono, png});
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::dos::SetDriveTable({{'C', dir_.path()}}, 'C');
        dir_.WriteFile("pair.ico", fixture::AsString(TwoEntryIcon()));
        dir_.MakeDir("out");
    }
    void TearDown() override { platform::dos::ResetDriveTable(); }

    // Opens pair.ico, selects image iImage and presses Ctrl+S; then, in the dialog, enters the
    // folder out and gives the name; then runs the steps after Save (answering a question).
    std::string Export(LONG iImage, const std::string& name, std::string* pstatus = nullptr,
                       const apptest::Steps& afterSave = {}) {
        std::string suggested, failure, status;
        apptest::Steps steps = {[iImage] {
                                    strcpy(szFileName, "pair.ico");
                                    OpenIconFile(hwndClient);
                                    SelectImage(hwndClient, iImage);
                                    PressKey(Qt::Key_S, Qt::ControlModifier);
                                },
                                [&] {
                                    HWND hwndDlg = WinWindowFromID(HWND_DESKTOP, IDD_EXPORT);
                                    char sz[300] = "";
                                    WinQueryDlgItemText(hwndDlg, IDC_EXPORTNAME, sizeof sz, sz);
                                    suggested = sz;
                                    DosSetCurrentDir("out");
                                    RefreshOpenDlg(hwndDlg);
                                    WinSetDlgItemText(hwndDlg, IDC_EXPORTNAME, name.c_str());
                                    PressKey(Qt::Key_Return);
                                }};
        steps.insert(steps.end(), afterSave.begin(), afterSave.end());
        steps.push_back([&] {
            failure = apptest::TakeFailureBox();
            char sz[300] = "";
            WinQueryDlgItemText(WinWindowFromID(HWND_DESKTOP, IDD_EXPORT), IDC_EXPORTSTATUS, sizeof sz, sz);
            status = sz;
            if (HWND hwndDlg = WinWindowFromID(HWND_DESKTOP, IDD_EXPORT))
                WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
        });
        EXPECT_EQ(apptest::RunProgramWith(steps), 0);
        EXPECT_EQ(suggested, iImage == 0 ? "pair-1.png" : "pair-2.png");
        if (pstatus) *pstatus = status;
        return failure;
    }

    TempDir dir_;
};

TEST_F(ExportTest, ThePngIsTheExportToolsAlphaPictureOfTheImage) {
    int status = -1;
    RunCommand(std::string(TARVELO_EXPORT_TOOL) + " --alpha " + dir_ / "pair.ico" + " " + dir_ / "tool", &status);
    ASSERT_EQ(status, 0);
    for (LONG i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        const std::string name = "image" + std::to_string(i);
        EXPECT_EQ(Export(i, name), "");
        const std::string png = ReadAll(dir_ / ("out/" + name + ".png"));
        ASSERT_FALSE(png.empty());
        EXPECT_TRUE(png == ReadAll(dir_ / ("tool/0" + std::to_string(i) + ".png")));
    }
    EXPECT_EQ(Names(dir_ / "out"), (std::set<std::string>{"image0.png", "image1.png"}));
}

// A taken name asks whether to replace the file: No, the default of Enter and of Escape, keeps
// it and the dialog; Yes replaces it.
TEST_F(ExportTest, ATakenNameIsReplacedOnlyWhenTheUserSaysYes) {
    dir_.WriteFile("out/taken.png", "old");
    const struct {
        const char* name;
        std::function<void()> answer;
        bool fReplaced;
    } cases[] = {
        {"Enter", [] { PressKey(Qt::Key_Return); }, false},
        {"Escape", [] { PressKey(Qt::Key_Escape); }, false},
        {"Yes",
         [] {
             WinPostMsg(WinWindowFromID(HWND_DESKTOP, IDD_CONFIRMREPLACE), WM_COMMAND, MPFROMSHORT(MBID_YES), MPVOID);
         },
         true},
    };
    for (const auto& c : cases) {
        std::string question;
        bool fDialogStays = false;
        EXPECT_EQ(Export(1, "taken", nullptr,
                         {[&] {
                              HWND hwndBox = WinWindowFromID(HWND_DESKTOP, IDD_CONFIRMREPLACE);
                              char sz[300] = "";
                              WinQueryWindowText(WinQueryWindow(hwndBox, QW_TOP), sizeof sz, sz);
                              question = sz;
                              c.answer();
                          },
                          [&] { fDialogStays = WinWindowFromID(HWND_DESKTOP, IDD_EXPORT) != NULLHANDLE; }}),
                  "")
            << c.name;
        EXPECT_EQ(question, "\"C:\\out\\taken.png\" already exists. Do you want to replace it?") << c.name;
        EXPECT_EQ(fDialogStays, !c.fReplaced) << c.name;
        EXPECT_EQ(ReadAll(dir_ / "out/taken.png").substr(1, 3) == "PNG", c.fReplaced) << c.name;
    }
    EXPECT_EQ(Names(dir_ / "out"), (std::set<std::string>{"taken.png"}));
}

TEST_F(ExportTest, AFailedWriteSaysWhyAndLeavesNoPartialFile) {
    dir_.MakeDir("out/busy.png");
    std::string status;
    const std::string failure = Export(0, "busy", &status);
    EXPECT_EQ(failure, "\"C:\\out\\busy.png\" could not be written: it is a directory.");
    EXPECT_EQ(Names(dir_ / "out"), (std::set<std::string>{"busy.png"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "out/busy.png"));
    // A write cut short (a file size limit, as a full drive would) leaves nothing.
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto handlerWas = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = was;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string cut = Export(0, "cut");
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, handlerWas);
    EXPECT_EQ(cut, "\"C:\\out\\cut.png\" could not be written: the drive is full.");
    EXPECT_EQ(Names(dir_ / "out"), (std::set<std::string>{"busy.png"}));
    // A name with a folder in it is refused in the dialog.
    EXPECT_EQ(Export(0, "a/b.png", &status), "");
    EXPECT_EQ(status, "Give a file name, without a folder.");
}

}  // namespace
