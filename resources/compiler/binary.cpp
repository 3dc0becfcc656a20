/*
 * Turns parsed menus, accelerator tables and dialogs into byte vectors, with numbers stored low
 * byte first. The Append helpers grow the vector, while the Put helpers overwrite bytes that
 * already exist. Menus and dialogs depend on both, because their sizes and offsets are known only
 * after the data they describe has been written. Accelerator tables are written straight through,
 * and only the dialog encoder reports failure.
 */
#include "resources/compiler/binary.h"

#include "os2.h"

namespace rc {
namespace {

constexpr uint16_t kCodepage = 850;
// Seven words, at offsets 0 to 12, which EncodeDialog fills in last.
constexpr size_t kTemplateHeaderSize = 14;
// One item's fixed part: its last word starts at offset 28.
constexpr size_t kItemSize = 30;
constexpr uint16_t kNone = 0xFFFF;

// The two bytes at the given position must exist already. Codepage 850, 0x0352, is stored as 52
// 03.
void PutWord(std::vector<uint8_t>* bytes, size_t at, uint16_t value) {
    (*bytes)[at] = static_cast<uint8_t>(value);
    (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLong(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    PutWord(bytes, at, static_cast<uint16_t>(value));
    PutWord(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

void AppendWord(std::vector<uint8_t>* bytes, uint16_t value) {
    bytes->resize(bytes->size() + 2);
    PutWord(bytes, bytes->size() - 2, value);
}

void AppendLong(std::vector<uint8_t>* bytes, uint32_t value) {
    bytes->resize(bytes->size() + 4);
    PutLong(bytes, bytes->size() - 4, value);
}

// The bytes are copied as they stand, with no codepage conversion, and a zero ends them.
void AppendText(std::vector<uint8_t>* bytes, const std::string& text) {
    bytes->insert(bytes->end(), text.begin(), text.end());
    bytes->push_back(0);
}

// Calls itself for a submenu, which is a complete template with its own header, nested within its
// item. A menu with one separator takes 10 bytes of header and 6 of item, so its cb is 16.
void AppendMenuTemplate(std::vector<uint8_t>* bytes, const std::vector<MenuItem>& items) {
    // An index rather than a pointer, since appending may move the vector's storage.
    size_t start = bytes->size();
    AppendLong(bytes, 0);  // cb, known once the items are written
    AppendWord(bytes, kCodepage);
    AppendWord(bytes, 0);
    AppendWord(bytes, static_cast<uint16_t>(items.size()));
    for (const MenuItem& item : items) {
        AppendWord(bytes, item.style);
        AppendWord(bytes, item.attribute);
        AppendWord(bytes, item.id);
        // The style bits tell a reader what follows the three words, so text and submenu must be
        // written exactly when their bits are set, in this order.
        if (item.style & MIS_TEXT) AppendText(bytes, item.text);
        if (item.style & MIS_SUBMENU) AppendMenuTemplate(bytes, item.submenu);
    }
    // Counts from this template's own start, so an outer cb includes its nested submenus.
    PutLong(bytes, start, static_cast<uint32_t>(bytes->size() - start));
}

}  // namespace

std::vector<uint8_t> EncodeMenu(const Menu& menu) {
    std::vector<uint8_t> bytes;
    AppendMenuTemplate(&bytes, menu.items);
    return bytes;
}

std::vector<uint8_t> EncodeAccelTable(const AccelTable& table) {
    std::vector<uint8_t> bytes;
    // The header takes 4 bytes and each entry 6, so two entries make 16 bytes.
    AppendWord(&bytes, static_cast<uint16_t>(table.entries.size()));
    AppendWord(&bytes, kCodepage);
    for (const Accelerator& accel : table.entries) {
        AppendWord(&bytes, accel.fs);
        AppendWord(&bytes, accel.key);
        AppendWord(&bytes, accel.cmd);
    }
    return bytes;
}

// Replaces whatever bytes held, even when it then fails.
bool EncodeDialog(const DialogTemplate& dialog, std::vector<uint8_t>* bytes, std::string* error) {
    std::vector<const DialogItem*> items{&dialog.frame};
    for (const DialogItem& control : dialog.controls) items.push_back(&control);

    // Header and item array first, then each item's text, presentation parameters and control data.
    std::vector<uint8_t>& out = *bytes;
    // Reserves the fixed part so that variable data can be appended behind it. A frame with two
    // controls has three items: 14 + 3 * 30 = 104, the offset of the frame's text.
    out.assign(kTemplateHeaderSize + kItemSize * items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        const DialogItem& item = *items[i];
        size_t at = kTemplateHeaderSize + kItemSize * i;

        // An empty text still gets its terminating zero, so that offText always points at a string.
        size_t offText = out.size();
        AppendText(&out, item.text);

        size_t offPresParams = kNone;
        if (!item.presParams.empty()) {
            offPresParams = out.size();
            // Counts what follows the cb field itself: 8 bytes of id and size for each parameter,
            // plus its value. A single 4-byte colour gives 12, in a block of 16 bytes.
            size_t cb = 0;
            for (const PresParam& param : item.presParams) cb += 8 + param.value.size();
            AppendLong(&out, static_cast<uint32_t>(cb));
            for (const PresParam& param : item.presParams) {
                AppendLong(&out, param.id);
                AppendLong(&out, static_cast<uint32_t>(param.value.size()));
                out.insert(out.end(), param.value.begin(), param.value.end());
            }
        }

        size_t offCtlData = kNone;
        if (!item.ctlData.empty()) {
            offCtlData = out.size();
            out.insert(out.end(), item.ctlData.begin(), item.ctlData.end());
        }

        PutWord(&out, at + 0, 0);  // fsItemStatus
        // Only the frame has children; the controls are all direct children of it.
        PutWord(&out, at + 2, i == 0 ? static_cast<uint16_t>(dialog.controls.size()) : 0);
        PutWord(&out, at + 4, 0);  // cchClassName 0: offClassName is a class number
        PutWord(&out, at + 6, item.classNumber);
        // The length leaves out the terminating zero that AppendText added.
        PutWord(&out, at + 8, static_cast<uint16_t>(item.text.size()));
        PutWord(&out, at + 10, static_cast<uint16_t>(offText));
        PutLong(&out, at + 12, item.style);
        // The cast keeps the bits of a negative coordinate: -1 is stored as 0xFFFF.
        PutWord(&out, at + 16, static_cast<uint16_t>(item.x));
        PutWord(&out, at + 18, static_cast<uint16_t>(item.y));
        PutWord(&out, at + 20, static_cast<uint16_t>(item.cx));
        PutWord(&out, at + 22, static_cast<uint16_t>(item.cy));
        PutWord(&out, at + 24, item.id);
        PutWord(&out, at + 26, static_cast<uint16_t>(offPresParams));
        PutWord(&out, at + 28, static_cast<uint16_t>(offCtlData));
    }
    // Every offset and count lies below the total size, so none of them was cut short above and
    // none of the offsets can be mistaken for 0xFFFF, "none".
    if (out.size() >= kNone) {
        *error = "dialog template larger than 64 KiB";
        return false;
    }

    // The header waits until here because its first word is the final size.
    PutWord(&out, 0, static_cast<uint16_t>(out.size()));  // cbTemplate
    PutWord(&out, 2, 0);                                  // type
    PutWord(&out, 4, kCodepage);
    PutWord(&out, 6, kTemplateHeaderSize);  // offadlgti
    PutWord(&out, 8, 1);                    // fsTemplateStatus
    PutWord(&out, 10, kNone);               // iItemFocus: the dialog manager chooses
    PutWord(&out, 12, 0);                   // coffPresParams
    return true;
}

}  // namespace rc
