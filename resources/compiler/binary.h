// The binary forms the program reads at run time: RT_MENU, RT_ACCELTABLE and RT_DIALOG resources.
#ifndef TARVELO_RESOURCES_COMPILER_BINARY_H
#define TARVELO_RESOURCES_COMPILER_BINARY_H

#include <cstdint>
#include <string>
#include <vector>

#include "resources/compiler/script.h"

namespace rc {

// A menu template: ULONG cb, USHORT codepage, USHORT reserved, USHORT cMti, then the items, each
// USHORT afStyle, afAttribute, id, its text when MIS_TEXT and its submenu's template when MIS_SUBMENU.
std::vector<uint8_t> EncodeMenu(const Menu& menu);

// An accelerator table: USHORT cAccel, USHORT codepage, then each entry's USHORT fs, key and cmd.
std::vector<uint8_t> EncodeAccelTable(const AccelTable& table);

// A DLGTEMPLATE with the frame as item 0 and the controls behind it. Fails when the template does
// not fit the 16-bit offsets of the format.
bool EncodeDialog(const DialogTemplate& dialog, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace rc

#endif
