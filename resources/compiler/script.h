// A resource script read into its resources: menus, accelerator tables, dialog templates and
// pointer files.
#ifndef TARVELO_RESOURCES_COMPILER_SCRIPT_H
#define TARVELO_RESOURCES_COMPILER_SCRIPT_H

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

struct MenuItem {
    std::string text;
    uint16_t id = 0;
    uint16_t style = 0;  // MIS_*: MIS_TEXT, MIS_SUBMENU for a SUBMENU, MIS_SEPARATOR alone for a separator
    uint16_t attribute = 0;
    std::vector<MenuItem> submenu;
};

struct Accelerator {
    uint16_t fs = 0;  // AF_*
    uint16_t key = 0;
    uint16_t cmd = 0;
};

struct AccelTable {
    uint16_t id = 0;
    std::vector<Accelerator> entries;
};

struct Menu {
    uint16_t id = 0;
    std::vector<MenuItem> items;
};

struct PresParam {
    uint32_t id = 0;
    std::vector<uint8_t> value;
};

// The dialog frame or one of its controls.
struct DialogItem {
    std::string text;
    uint16_t id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t classNumber = 0;
    uint32_t style = 0;
    std::vector<PresParam> presParams;
    std::vector<uint8_t> ctlData;
};

struct DialogTemplate {
    uint16_t id = 0;
    DialogItem frame;
    std::vector<DialogItem> controls;
};

struct PointerFile {
    uint16_t id = 0;
    std::string fileName;
    int line = 0;
};

struct Script {
    std::vector<Menu> menus;
    std::vector<AccelTable> accelTables;
    std::vector<DialogTemplate> dialogs;
    std::vector<PointerFile> pointers;
};

// Parses the text of a resource script. On a fault returns false with "line N: what" in error.
bool ParseScript(const std::string& text, Script* script, std::string* error);

}  // namespace rc

#endif
