// Binary dialog templates (RT_DIALOG), parsed from bytes into a plain item list: the one reader
// behind WinDlgBox and WinCreateDlgItems. Every field is read through bounds checks against the
// loaded length; nothing is cast over the bytes.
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
    ULONG flFrameCreateFlags = 0;         // the first ULONG of the control data, FCF_* flags for a frame
};

struct DialogTemplate {
    USHORT iItemFocus = 0xFFFF;  // index into the item array (0 is the frame), 0xFFFF for none
    DialogItem frame;
    // Items 1 .. cChildren of the frame item in array order, as far as they lie inside the
    // template; nothing for an item that is left out.
    std::vector<std::optional<DialogItem>> controls;
};

// The template in `bytes`, read no further than its cbTemplate. An item is left out when its
// class name, text or control data starts or ends outside the template, or its class number names
// no predefined class; a template whose header or frame item is like that is not read at all. Text
// and class names are their counted bytes, up to an embedded zero. A presentation parameter block
// keeps the entries that lie inside both its count and the template, and stops at the first that
// does not.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> bytes);

// The predefined class identifier of a template class number, or nullptr.
PCSZ PredefinedClassFromNumber(USHORT number);

// A well-formed PRESPARAMS block holding `entries`, for WinCreateWindow; empty for no entries.
std::vector<BYTE> EncodePresParams(const std::vector<PresParamEntry>& entries);

}  // namespace platform::win

#endif
