// File > Save As: the file the viewer writes in each format shows, over white and over black, the
// images of the file shown, inverting pels and hotspots included, and is named for its kind.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program_run.h"
#include "dos/drive_table.h"
#include "dos/temp_dir.h"
#include "iconwrite/iconwrite.h"
#include "opendlg/opendlg.h"
#include "support/program_builder.h"

namespace {

using platform::win::testing::PressKey;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// An OS/2 2.x pointer (or icon) of two images in the 16 standard colours, each with transparent
// and inverting pels and a hotspot of its own.
std::vector<uint8_t> TwoImageFile(bool fPointer = true) {
    std::vector<IconPicture> pictures;
    for (int32_t side : {32, 16}) {
        IconPicture picture;
        picture.cx = picture.cy = side;
        for (int32_t i = 0; i < side * side; ++i) picture.argb.push_back(0xFF000000 | kStandardColours[i % 7 + 1]);
        picture.inverted.assign(picture.argb.size(), 0);
        for (int32_t i = 0; i < side; ++i) {
            picture.argb[(size_t)i * side] = 0;
            picture.inverted[(size_t)i * side + 1] = 1;
        }
        picture.fHotspot = true;
        picture.xHotspot = side / 4;
        picture.yHotspot = side / 8;
        pictures.push_back(picture);
    }
    IconWriteOptions options;
    options.fPointer = fPointer;
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(WriteIconFile(pictures, options, file, error)) << error;
    return file;
}

DecodedFile Decode(const std::vector<uint8_t>& bytes, ULONG rgb) {
    const BACKDROP backdrop = {rgb, rgb, 0};
    DecodedFile decoded;
    DecodeIconImages(bytes.data(), (ULONG)bytes.size(), FALSE, backdrop, decoded);
    return decoded;
}

class SaveAsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::dos::SetDriveTable({{'C', dir_.path()}}, 'C');
        original_ = TwoImageFile();
        dir_.WriteFile("arrow.ptr", std::string(original_.begin(), original_.end()));
        dir_.MakeDir("out");
    }
    void TearDown() override { platform::dos::ResetDriveTable(); }

    // Opens pszFile (arrow.ptr unless told), runs Save As (Ctrl+Shift+S), picks format iFormat in the
    // dialog and saves under the name it suggests in the folder out; returns that name.
    std::string SaveAs(SHORT iFormat, const char* pszFile = "arrow.ptr") {
        std::string suggested, failure;
        apptest::Steps steps = {[pszFile] {
                                    strcpy(szFileName, pszFile);
                                    OpenIconFile(hwndClient);
                                    PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
                                },
                                [&] {
                                    HWND hwndDlg = WinWindowFromID(HWND_DESKTOP, IDD_SAVEAS);
                                    DosSetCurrentDir("out");
                                    RefreshOpenDlg(hwndDlg);
                                    WinSendDlgItemMsg(hwndDlg, IDC_SAVEFORMAT, LM_SELECTITEM, MPFROMSHORT(iFormat),
                                                      MPFROMSHORT(TRUE));
                                    WinSendMsg(hwndDlg, WM_CONTROL, MPFROM2SHORT(IDC_SAVEFORMAT, CBN_LBSELECT), MPVOID);
                                    char sz[300] = "";
                                    WinQueryDlgItemText(hwndDlg, IDC_EXPORTNAME, sizeof sz, sz);
                                    suggested = sz;
                                    WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
                                },
                                [&] {
                                    failure = apptest::TakeFailureBox();
                                    if (HWND hwndDlg = WinWindowFromID(HWND_DESKTOP, IDD_SAVEAS))
                                        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
                                }};
        EXPECT_EQ(apptest::RunProgramWith(steps), 0);
        EXPECT_EQ(failure, "");
        return suggested;
    }

    TempDir dir_;
    std::vector<uint8_t> original_;
};

TEST_F(SaveAsTest, EachFormatShowsTheFilesImages) {
    const struct {
        SHORT iFormat;
        const char* name;
        ICONFORMAT format;
    } cases[] = {
        {0, "arrow.ptr", ICONFORMAT_OS2V2},
        {1, "arrow.ptr", ICONFORMAT_OS2V1},
        {2, "arrow.cur", ICONFORMAT_WINDOWS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.iFormat));
        EXPECT_EQ(SaveAs(c.iFormat), c.name);
        const std::vector<uint8_t> saved = ReadAll(dir_ / (std::string("out/") + c.name));
        ASSERT_FALSE(saved.empty());
        for (ULONG rgb : {0xFFFFFFu, 0x000000u}) {
            const DecodedFile was = Decode(original_, rgb), is = Decode(saved, rgb);
            EXPECT_EQ(is.format, c.format);
            ASSERT_EQ(is.images.size(), was.images.size());
            for (size_t k = 0; k < was.images.size(); ++k) {
                EXPECT_EQ(is.images[k].pels, was.images[k].pels) << k;
                EXPECT_GT(is.images[k].cInverted, 0u);
                EXPECT_EQ(std::make_pair(is.images[k].info.xHotspot, is.images[k].info.yHotspot),
                          std::make_pair(was.images[k].info.xHotspot, was.images[k].info.yHotspot));
            }
        }
        std::filesystem::remove(dir_ / (std::string("out/") + c.name));
    }
}

// The kind saved is the images', not the name's: icons that came from a name that is not ".ico"
// (as every icon resource of a program does) stay icons, and pointers named ".ico" pointers. A
// program's resource is saved under a name of its own.
TEST_F(SaveAsTest, TheImagesDecideBetweenIconAndPointer) {
    const struct {
        const char* file;
        bool fPointer;
        const char* saved;
        ICONIMAGETYPE type;
    } cases[] = {
        {"disk.bin", false, "disk.ico", IMAGETYPE_COLORICON},
        {"arrow.ico", true, "arrow.ptr", IMAGETYPE_COLORPOINTER},
        {"icons.dll", false, "icons-icon-102.ico", IMAGETYPE_COLORICON},
        {"pointers.dll", true, "pointers-pointer-7.ptr", IMAGETYPE_COLORPOINTER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> file = TwoImageFile(c.fPointer);
        if (std::string(c.file).ends_with(".dll"))
            file = fixture::LxIconModule({{uint16_t(c.fPointer ? 7 : 102), file}}, SIZE_MAX);
        dir_.WriteFile(c.file, std::string(file.begin(), file.end()));
        EXPECT_EQ(SaveAs(0, c.file), c.saved);
        const DecodedFile saved = Decode(ReadAll(dir_ / (std::string("out/") + c.saved)), 0xFFFFFF);
        ASSERT_EQ(saved.images.size(), 2u);
        EXPECT_EQ(saved.images[0].info.type, c.type);
    }
}

}  // namespace
