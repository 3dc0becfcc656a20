// The resource script reader: faults in a script stop the build with the line they are on, and
// names take the values of the platform headers.
#include <gtest/gtest.h>

#include <string>

#include "os2.h"
#include "resources/compiler/binary.h"
#include "resources/compiler/script.h"

namespace {

// Each row is a script that has to be refused, together with the complete message it is refused
// with. The `what` text only labels the row in the test output.
struct BadScript {
    const char* what;
    const char* script;
    const char* error;
};

const BadScript kBadScripts[] = {
    {"misspelt name", "MENU 1\nBEGIN\n  MENUITEM \"x\", IDM_OPN\nEND\n", "line 3: unknown name IDM_OPN"},
    {"unknown class",
     "DLGTEMPLATE 5\nBEGIN\n DIALOG \"t\", 5, 0, 0, 10, 10, 0\n BEGIN\n"
     "  CONTROL \"c\", 1, 0, 0, 1, 1, WC_MENU, 0\n END\nEND\n",
     "line 5: unknown window class WC_MENU"},
    {"id too large", "MENU 70000\nBEGIN\nEND\n", "line 1: id out of range"},
    {"coordinate too large", "DLGTEMPLATE 5\nBEGIN\n DIALOG \"t\", 5, 40000, 0, 10, 10, 0\n BEGIN\n END\nEND\n",
     "line 3: coordinate out of range"},
    {"unterminated string", "POINTER 1 \"icon.ico\nMENU 1\n", "line 1: unterminated string"},
    {"missing END", "MENU 1\nBEGIN\n  MENUITEM \"x\", 2\n",
     "line 4: expected MENUITEM, SUBMENU or END, not end of file"},
    {"stray character", "MENU 1 { }", "line 1: unexpected character '{'"},
    {"unknown escape", "MENU 1\nBEGIN\n  MENUITEM \"a\\nb\", 2\nEND\n", "line 3: unknown escape in string"},
    {"accelerator key of two characters", "ACCELTABLE 1\nBEGIN\n  \"qq\", 2, CONTROL\nEND\n",
     "line 3: an accelerator's key is one character"},
    {"accelerator number without VIRTUALKEY", "ACCELTABLE 1\nBEGIN\n  VK_F3, 2\nEND\n",
     "line 3: a number as key needs VIRTUALKEY"},
    {"unknown accelerator option", "ACCELTABLE 1\nBEGIN\n  VK_F3, 2, VIRTUALKEY, HYPER\nEND\n",
     "line 3: unknown accelerator option HYPER"},
    {"control data twice",
     "DLGTEMPLATE 5\nBEGIN\n DIALOG \"t\", 5, 0, 0, 10, 10, 0\n  CTLDATA ULONG 1\n"
     "  CTLDATA ULONG 2\n BEGIN\n END\nEND\n",
     "line 5: control data given twice"},
};

// The message is compared whole, so a change to the wording or to the line count fails here as
// well as a script that is accepted by mistake.
TEST(ResourceScript, FaultsNameTheirLine) {
    for (const BadScript& bad : kBadScripts) {
        SCOPED_TRACE(bad.what);
        // A new script and error for each row keep one row's result from passing for the next
        // one's.
        rc::Script script;
        std::string error;
        EXPECT_FALSE(rc::ParseScript(bad.script, &script, &error));
        EXPECT_EQ(error, bad.error);
    }
}

TEST(ResourceScript, ValuesComeFromThePlatformHeaders) {
    // The script mixes symbolic names, negative numbers, a hexadecimal number and values joined
    // with |, so one parse covers each of these forms.
    const char* text =
        "DLGTEMPLATE 7\nBEGIN\n"
        "  DIALOG \"t\", 7, -3, 0, 10, 10, WS_VISIBLE | FS_DLGBORDER\n"
        "    PRESPARAMS PP_FOREGROUNDCOLORINDEX, CLR_WHITE\n"
        "  BEGIN\n"
        "    CONTROL \"\", -1, 0, 0, 1, 1, WC_LISTBOX, LS_HORZSCROLL | 0x40\n"
        "  END\n"
        "END\n";
    rc::Script script;
    std::string error;
    ASSERT_TRUE(rc::ParseScript(text, &script, &error)) << error;
    ASSERT_EQ(script.dialogs.size(), 1u);
    const rc::DialogTemplate& dialog = script.dialogs[0];
    EXPECT_EQ(dialog.frame.style, static_cast<uint32_t>(WS_VISIBLE | FS_DLGBORDER));
    EXPECT_EQ(dialog.frame.x, -3);
    ASSERT_EQ(dialog.frame.presParams.size(), 1u);
    EXPECT_EQ(dialog.frame.presParams[0].id, static_cast<uint32_t>(PP_FOREGROUNDCOLORINDEX));
    // CLR_WHITE is -2, stored as a 32-bit value with the low byte first: 0xFFFFFFFE becomes FE FF
    // FF FF.
    EXPECT_EQ(dialog.frame.presParams[0].value, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(dialog.controls.size(), 1u);
    // The id -1 is kept in sixteen bits and so reads back as 0xFFFF.
    EXPECT_EQ(dialog.controls[0].id, 0xFFFF);
    EXPECT_EQ(dialog.controls[0].classNumber, 7);
    EXPECT_EQ(dialog.controls[0].style, static_cast<uint32_t>(LS_HORZSCROLL | 0x40));
}

TEST(ResourceScript, TemplateBeyondSixteenBitOffsetsIsRefused) {
    rc::DialogTemplate dialog;
    // The template is built directly, without a script. Its 70000 characters of text alone exceed
    // 65535, the largest offset sixteen bits can hold, so encoding has to fail with a message
    // instead of wrapping.
    dialog.frame.text.assign(70000, 'x');
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(rc::EncodeDialog(dialog, &bytes, &error));
    EXPECT_EQ(error, "dialog template larger than 64 KiB");
}

}  // namespace
