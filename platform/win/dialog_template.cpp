// Dialog template parsing: a 14-byte header, then 30-byte items from offset 14; every offset in
// an item counts from the start of the template.
#include "win/dialog_template.h"

#include <algorithm>

namespace platform::win {
namespace {

constexpr size_t kHeaderSize = 14;
constexpr size_t kItemSize = 30;
constexpr USHORT kNoOffset = 0xFFFF;

// Little-endian reads that fail instead of reading past the end.
class ByteView {
public:
    explicit ByteView(std::span<const BYTE> bytes) : bytes_(bytes) {}

    bool Has(size_t offset, size_t count) const { return offset <= bytes_.size() && count <= bytes_.size() - offset; }
    USHORT U16(size_t offset) const { return static_cast<USHORT>(bytes_[offset] | bytes_[offset + 1] << 8); }
    ULONG U32(size_t offset) const {
        return static_cast<ULONG>(U16(offset)) | static_cast<ULONG>(U16(offset + 2)) << 16;
    }
    size_t size() const { return bytes_.size(); }
    std::span<const BYTE> Sub(size_t offset, size_t count) const { return bytes_.subspan(offset, count); }

    // `count` bytes at `offset`, cut at an embedded zero; nothing when they do not fit.
    std::optional<std::string> String(size_t offset, size_t count) const {
        if (!Has(offset, count)) return std::nullopt;
        std::span<const BYTE> chars = Sub(offset, count);
        auto end = std::find(chars.begin(), chars.end(), BYTE{0});
        return std::string(chars.begin(), end);
    }

private:
    std::span<const BYTE> bytes_;
};

// The entries of the block at `offset`; the walk never leaves the block or the template.
std::vector<PresParamEntry> ReadPresParams(const ByteView& view, size_t offset) {
    std::vector<PresParamEntry> entries;
    if (!view.Has(offset, 4)) return entries;
    size_t remaining = std::min<size_t>(view.U32(offset), view.size() - offset - 4);
    size_t at = offset + 4;
    while (remaining >= 8) {
        ULONG id = view.U32(at);
        ULONG cb = view.U32(at + 4);
        if (cb > remaining - 8) break;
        std::span<const BYTE> value = view.Sub(at + 8, cb);
        entries.push_back(PresParamEntry{id, std::vector<BYTE>(value.begin(), value.end())});
        at += 8 + cb;
        remaining -= 8 + cb;
    }
    return entries;
}

// The item at `offset`, or nothing when it is left out; `isFrame` drops the class check, since the
// frame item's class is not used.
std::optional<DialogItem> ReadItem(const ByteView& view, size_t offset, bool isFrame) {
    DialogItem item;
    USHORT cchClassName = view.U16(offset + 4);
    USHORT offClassName = view.U16(offset + 6);
    USHORT cchText = view.U16(offset + 8);
    USHORT offText = view.U16(offset + 10);
    if (cchClassName != 0) {
        item.className = view.String(offClassName, cchClassName);
        if (!item.className) return std::nullopt;
    } else {
        item.predefinedClass = PredefinedClassFromNumber(offClassName);
        if (!item.predefinedClass && !isFrame) return std::nullopt;
    }
    if (cchText != 0) {
        item.text = view.String(offText, cchText);
        if (!item.text) return std::nullopt;
    }
    item.flStyle = view.U32(offset + 12);
    item.x = static_cast<SHORT>(view.U16(offset + 16));
    item.y = static_cast<SHORT>(view.U16(offset + 18));
    item.cx = static_cast<SHORT>(view.U16(offset + 20));
    item.cy = static_cast<SHORT>(view.U16(offset + 22));
    item.id = view.U16(offset + 24);
    USHORT offPresParams = view.U16(offset + 26);
    if (offPresParams != kNoOffset) item.presParams = ReadPresParams(view, offPresParams);
    // Control data is whatever the class reads; it must at least begin inside the template.
    USHORT offCtlData = view.U16(offset + 28);
    if (offCtlData != kNoOffset) {
        if (offCtlData >= view.size()) return std::nullopt;
        item.ctlDataOffset = offCtlData;
        if (view.Has(offCtlData, 4)) item.flFrameCreateFlags = view.U32(offCtlData);
    }
    return item;
}

}  // namespace

PCSZ PredefinedClassFromNumber(USHORT number) {
    static constexpr USHORT kNumbers[] = {1, 2, 3, 5, 6, 7, 8, 10, 32, 37, 38, 39, 40, 41, 42, 64, 65};
    if (std::find(std::begin(kNumbers), std::end(kNumbers), number) == std::end(kNumbers)) return nullptr;
    return reinterpret_cast<PCSZ>(static_cast<uintptr_t>(0xFFFF0000UL + number));
}

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> bytes) {
    if (bytes.size() < 2) return std::nullopt;
    ByteView view(bytes.first(std::min<size_t>(bytes.size(), ByteView(bytes).U16(0))));
    if (!view.Has(0, kHeaderSize + kItemSize)) return std::nullopt;
    DialogTemplate dialog;
    dialog.iItemFocus = view.U16(10);
    std::optional<DialogItem> frame = ReadItem(view, kHeaderSize, true);
    if (!frame) return std::nullopt;
    dialog.frame = std::move(*frame);

    // Items past the template's end are not there; cChildren cannot ask for more than 65535.
    size_t cChildren = std::min<size_t>(view.U16(kHeaderSize + 2), (view.size() - kHeaderSize) / kItemSize - 1);
    dialog.controls.reserve(cChildren);
    for (size_t i = 1; i <= cChildren; ++i)
        dialog.controls.push_back(ReadItem(view, kHeaderSize + i * kItemSize, false));
    return dialog;
}

std::vector<BYTE> EncodePresParams(const std::vector<PresParamEntry>& entries) {
    std::vector<BYTE> block;
    if (entries.empty()) return block;
    auto put32 = [&block](ULONG value) {
        for (int shift = 0; shift < 32; shift += 8) block.push_back(static_cast<BYTE>(value >> shift));
    };
    put32(0);  // cb, patched below
    for (const PresParamEntry& entry : entries) {
        put32(entry.id);
        put32(static_cast<ULONG>(entry.value.size()));
        block.insert(block.end(), entry.value.begin(), entry.value.end());
    }
    ULONG cb = static_cast<ULONG>(block.size() - 4);
    for (int i = 0; i < 4; ++i) block[i] = static_cast<BYTE>(cb >> (8 * i));
    return block;
}

}  // namespace platform::win
