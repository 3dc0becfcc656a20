// Binary dialog templates (RT_DIALOG), parsed from bytes into a plain item list. Every field is
// read through bounds checks against the loaded length; nothing is cast over the bytes.
#ifndef TARVELO_PLATFORM_WIN_DIALOG_TEMPLATE_H
#define TARVELO_PLATFORM_WIN_DIALOG_TEMPLATE_H

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "os2def.h"

namespace platform::win {

struct PresParamEntry {
    ULONG id = 0;
    std::vector<BYTE> value;
};

struct DialogItem {
    // The class: a predefined class identifier (WC_*), or a class name when className is set.
    PCSZ predefinedClass = nullptr;
    std::optional<std::string> className;
    std::optional<std::string> text;  // absent when cchText is 0
    ULONG flStyle = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    USHORT id = 0;
    std::vector<PresParamEntry> presParams;
    std::optional<size_t> ctlDataOffset;  // into the template bytes; absent for 0xFFFF
    ULONG flFrameCreateFlags = 0;  // the first ULONG of the control data, FCF_* flags for a frame

    bool HasClass() const { return predefinedClass != nullptr || className.has_value(); }
};

struct DialogTemplate {
    USHORT iItemFocus = 0xFFFF;  // index into the item array (0 is the frame), 0xFFFF for none
    DialogItem frame;
    std::vector<DialogItem> controls;  // items 1 .. cChildren of the frame item, in array order
};

// The template in `bytes`, or nothing when a header, an item or one of its strings lies outside
// the bytes. A class number without a predefined class leaves the item without a class (it is
// not created). A presentation parameter block whose entries overrun it keeps the entries that
// fit and stops there.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> bytes);

// The predefined class identifier of a template class number, or nullptr.
PCSZ PredefinedClassFromNumber(USHORT number);

// A well-formed PRESPARAMS block holding `entries`, for WinCreateWindow; empty for no entries.
std::vector<BYTE> EncodePresParams(const std::vector<PresParamEntry>& entries);

}  // namespace platform::win

#endif
