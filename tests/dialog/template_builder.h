// Builds binary dialog templates for tests: header, items, then the strings, presentation
// parameter blocks and control data the items point at.
#ifndef TARVELO_TESTS_DIALOG_TEMPLATE_BUILDER_H
#define TARVELO_TESTS_DIALOG_TEMPLATE_BUILDER_H

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "dos/resource_table.h"
#include "os2.h"

namespace dialog_test {

struct TemplateItem {
    USHORT classNumber = 0;  // used when className is empty
    std::string className;
    std::optional<std::string> text;  // written with its terminating zero
    ULONG flStyle = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    USHORT id = 0;
    std::optional<std::vector<BYTE>> presParams;  // a whole PRESPARAMS block, as raw bytes
    std::optional<std::vector<BYTE>> ctlData;
    std::optional<USHORT> cChildren;  // default: the frame item counts the rest
};

// A control item of a predefined class (by number).
inline TemplateItem Control(USHORT classNumber, std::optional<std::string> text, ULONG flStyle, SHORT x, SHORT y,
                            SHORT cx, SHORT cy, USHORT id) {
    TemplateItem item;
    item.classNumber = classNumber;
    item.text = std::move(text);
    item.flStyle = flStyle;
    item.x = x, item.y = y, item.cx = cx, item.cy = cy;
    item.id = id;
    return item;
}

inline void Put16(std::vector<BYTE>& out, size_t at, USHORT value) {
    out[at] = static_cast<BYTE>(value);
    out[at + 1] = static_cast<BYTE>(value >> 8);
}
inline void Put32(std::vector<BYTE>& out, size_t at, ULONG value) {
    Put16(out, at, static_cast<USHORT>(value));
    Put16(out, at + 2, static_cast<USHORT>(value >> 16));
}
inline void Append32(std::vector<BYTE>& out, ULONG value) {
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, value);
}

// A PRESPARAMS block: cb, then (id, cb, value) entries. `cb` overrides the computed count.
inline std::vector<BYTE> PresParams(const std::vector<std::pair<ULONG, std::string>>& entries,
                                    std::optional<ULONG> cb = std::nullopt) {
    std::vector<BYTE> block(4);
    for (const auto& [id, value] : entries) {
        Append32(block, id);
        Append32(block, static_cast<ULONG>(value.size()));
        block.insert(block.end(), value.begin(), value.end());
    }
    Put32(block, 0, cb.value_or(static_cast<ULONG>(block.size() - 4)));
    return block;
}

// A font name and size as the template stores it, with its terminating zero.
inline std::string FontValue(const char* name) { return std::string(name) + '\0'; }

inline std::vector<BYTE> BuildTemplate(const std::vector<TemplateItem>& items, USHORT iItemFocus = 0xFFFF) {
    const size_t itemsEnd = 14 + 30 * items.size();
    std::vector<BYTE> out(itemsEnd, 0);
    auto appendBlob = [&out](const void* data, size_t size) {
        USHORT offset = static_cast<USHORT>(out.size());
        const BYTE* bytes = static_cast<const BYTE*>(data);
        out.insert(out.end(), bytes, bytes + size);
        return offset;
    };
    Put16(out, 2, 0);
    Put16(out, 4, 850);
    Put16(out, 6, 14);
    Put16(out, 8, 1);
    Put16(out, 10, iItemFocus);
    for (size_t i = 0; i < items.size(); ++i) {
        const TemplateItem& item = items[i];
        size_t at = 14 + 30 * i;
        USHORT cChildren = item.cChildren.value_or(i == 0 ? static_cast<USHORT>(items.size() - 1) : 0);
        Put16(out, at + 2, cChildren);
        if (item.className.empty()) {
            Put16(out, at + 6, item.classNumber);
        } else {
            Put16(out, at + 4, static_cast<USHORT>(item.className.size()));
            Put16(out, at + 6, appendBlob(item.className.c_str(), item.className.size() + 1));
        }
        if (item.text && !item.text->empty()) {
            Put16(out, at + 8, static_cast<USHORT>(item.text->size()));
            Put16(out, at + 10, appendBlob(item.text->c_str(), item.text->size() + 1));
        }
        Put32(out, at + 12, item.flStyle);
        Put16(out, at + 16, static_cast<USHORT>(item.x));
        Put16(out, at + 18, static_cast<USHORT>(item.y));
        Put16(out, at + 20, static_cast<USHORT>(item.cx));
        Put16(out, at + 22, static_cast<USHORT>(item.cy));
        Put16(out, at + 24, item.id);
        Put16(out, at + 26, item.presParams ? appendBlob(item.presParams->data(), item.presParams->size()) : 0xFFFF);
        Put16(out, at + 28, item.ctlData ? appendBlob(item.ctlData->data(), item.ctlData->size()) : 0xFFFF);
    }
    Put16(out, 0, static_cast<USHORT>(out.size()));
    return out;
}

inline std::vector<BYTE> FrameFlags(ULONG fcf) {
    std::vector<BYTE> data(4);
    Put32(data, 0, fcf);
    return data;
}

// Makes the bytes the RT_DIALOG resource `id`. The resource table keeps pointers, so the bytes
// live as long as the test program.
inline void RegisterTemplate(ULONG id, std::vector<BYTE> bytes) {
    static std::list<std::vector<BYTE>> kept;
    kept.push_back(std::move(bytes));
    platform::dos::ResourceEntry entry{RT_DIALOG, id, kept.back().data(), kept.back().size()};
    platform::dos::RegisterResources(&entry, 1);
}

}  // namespace dialog_test

#endif
