// Small programs for tests, laid out byte by byte: a bare LX module with pages of 512 bytes and
// one object, and a PE32 program with one resource section, whose directory the builder lays
// out from the entries given.
#ifndef TARVELO_TESTS_SUPPORT_PROGRAM_BUILDER_H
#define TARVELO_TESTS_SUPPORT_PROGRAM_BUILDER_H

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/icon_builder.h"

namespace fixture {

inline void PadTo(Bytes& b, size_t cb) {
    if (b.size() < cb) b.resize(cb, 0);
}

// Literal tokens of a compressed page, 63 bytes at most each.
inline Bytes CompressedLiterals(const Bytes& data) {
    Bytes out;
    for (size_t i = 0; i < data.size(); i += 63) {
        const size_t n = std::min<size_t>(63, data.size() - i);
        out.push_back(static_cast<uint8_t>(n << 2));
        out.insert(out.end(), data.begin() + i, data.begin() + i + n);
    }
    return out;
}

// A bare LX module (no stub) with pages of 512 bytes and one object holding them all.
struct LxPageSpec {
    uint16_t kind;  // 0 plain, 1 iterated, 3 zero, 5 compressed, or anything else
    Bytes data;
    uint32_t offData = UINT32_MAX;  // where the page table says its data is, when not where it is
};

struct LxResourceSpec {
    uint16_t type;
    uint16_t id;
    uint32_t cb;
    uint16_t object;
    uint32_t off;
};

constexpr uint32_t kLxPage = 512;

inline Bytes LxModule(const std::vector<LxPageSpec>& pages, const std::vector<LxResourceSpec>& resources) {
    const uint32_t offObjects = 0xB0, offPageTable = offObjects + 24;
    const uint32_t offResources = offPageTable + 8 * static_cast<uint32_t>(pages.size());
    const uint32_t offData = offResources + 14 * static_cast<uint32_t>(resources.size());
    Bytes b;
    Put16(b, 0x584C);
    PadTo(b, 0xB0);
    Set32(b, 0x14, static_cast<uint32_t>(pages.size()));
    Set32(b, 0x28, kLxPage);
    Set32(b, 0x40, offObjects);
    Set32(b, 0x44, 1);
    Set32(b, 0x48, offPageTable);
    Set32(b, 0x50, offResources);
    Set32(b, 0x54, static_cast<uint32_t>(resources.size()));
    Set32(b, 0x80, offData);
    Put32(b, kLxPage * static_cast<uint32_t>(pages.size()));  // virtual size
    Put32(b, 0);
    Put32(b, 0x2000);
    Put32(b, 1);  // first page
    Put32(b, static_cast<uint32_t>(pages.size()));
    Put32(b, 0);
    uint32_t off = 0;
    for (const LxPageSpec& page : pages) {
        Put32(b, page.offData != UINT32_MAX ? page.offData : off);
        Put16(b, static_cast<uint32_t>(page.data.size()));
        Put16(b, page.kind);
        off += static_cast<uint32_t>(page.data.size());
    }
    for (const LxResourceSpec& r : resources) {
        Put16(b, r.type);
        Put16(b, r.id);
        Put32(b, r.cb);
        Put16(b, r.object);
        Put32(b, r.off);
    }
    for (const LxPageSpec& page : pages) Append(b, page.data);
    return b;
}

// An LX DLL of OS/2 icon files (RT_POINTER resources by id), each on pages of its own: plain ones,
// except that the resource at iBroken lies on a compressed page that cannot be decoded.
inline Bytes LxIconModule(const std::vector<std::pair<uint16_t, Bytes>>& icons, size_t iBroken) {
    std::vector<LxPageSpec> pages;
    std::vector<LxResourceSpec> resources;
    for (size_t i = 0; i < icons.size(); ++i) {
        const auto& [id, icon] = icons[i];
        const uint32_t off = kLxPage * static_cast<uint32_t>(pages.size());
        resources.push_back({1, id, static_cast<uint32_t>(icon.size()), 1, off});
        if (i == iBroken) {
            pages.push_back({5, {0x12, 0x00}});
            continue;
        }
        for (size_t k = 0; k < icon.size(); k += kLxPage)
            pages.push_back({0, Bytes(icon.begin() + k, icon.begin() + std::min<size_t>(icon.size(), k + kLxPage))});
    }
    return LxModule(pages, resources);
}

// A PE32 program with one section, .rsrc, whose resource directory the builder lays out: type,
// name and language levels, then the data entries, then the data.
struct PeEntry {
    uint32_t type;
    uint32_t id;
    uint32_t language;
    Bytes data;
};

inline Bytes PeModule(const std::vector<PeEntry>& entries) {
    constexpr uint32_t kRva = 0x1000, kRaw = 0x200;
    // Directories as (name or id, entries) trees, kept in the order given (sorted by the caller).
    struct Node {
        uint32_t key;
        std::vector<size_t> items;  // entry indices under it
    };
    std::vector<Node> types;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (types.empty() || types.back().key != entries[i].type) types.push_back({entries[i].type, {}});
        types.back().items.push_back(i);
    }
    Bytes dirs;
    auto directory = [&](uint32_t cEntries) {
        const size_t off = dirs.size();
        PadTo(dirs, off + 16 + 8 * cEntries);
        dirs[off + 14] = static_cast<uint8_t>(cEntries);
        return off;
    };
    const size_t cbData = 16 * entries.size();
    std::vector<size_t> dataEntryFor(entries.size());
    // Lay out all directories first, then the data entries and the data after them.
    const size_t root = directory(static_cast<uint32_t>(types.size()));
    std::vector<std::pair<size_t, size_t>> languageSlots;  // (slot offset, entry index)
    for (size_t t = 0; t < types.size(); ++t) {
        std::vector<Node> names;
        for (size_t i : types[t].items) {
            if (names.empty() || names.back().key != entries[i].id) names.push_back({entries[i].id, {}});
            names.back().items.push_back(i);
        }
        const size_t nameDir = directory(static_cast<uint32_t>(names.size()));
        Set32(dirs, root + 16 + 8 * t, types[t].key);
        Set32(dirs, root + 16 + 8 * t + 4, 0x80000000u | static_cast<uint32_t>(nameDir));
        for (size_t n = 0; n < names.size(); ++n) {
            const size_t languageDir = directory(static_cast<uint32_t>(names[n].items.size()));
            Set32(dirs, nameDir + 16 + 8 * n, names[n].key);
            Set32(dirs, nameDir + 16 + 8 * n + 4, 0x80000000u | static_cast<uint32_t>(languageDir));
            for (size_t l = 0; l < names[n].items.size(); ++l) {
                Set32(dirs, languageDir + 16 + 8 * l, entries[names[n].items[l]].language);
                languageSlots.push_back({languageDir + 16 + 8 * l + 4, names[n].items[l]});
            }
        }
    }
    const size_t offEntries = dirs.size();
    PadTo(dirs, offEntries + cbData);
    for (size_t k = 0; k < languageSlots.size(); ++k) {
        const size_t i = languageSlots[k].second;
        const size_t entry = offEntries + 16 * k;
        Set32(dirs, languageSlots[k].first, static_cast<uint32_t>(entry));
        Set32(dirs, entry, kRva + static_cast<uint32_t>(dirs.size()));
        Set32(dirs, entry + 4, static_cast<uint32_t>(entries[i].data.size()));
        Append(dirs, entries[i].data);
    }
    Bytes b = {'M', 'Z'};
    PadTo(b, 0x3C);
    Put32(b, 0x40);
    Put32(b, 0x00004550);  // "PE\0\0"
    Put16(b, 0x14C);
    Put16(b, 1);  // sections
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put16(b, 224);  // optional header
    Put16(b, 0x102);
    const size_t optional = b.size();
    PadTo(b, optional + 224);
    b[optional] = 0x0B;
    b[optional + 1] = 0x01;
    Set32(b, optional + 92, 16);
    Set32(b, optional + 96 + 16, kRva);
    Set32(b, optional + 96 + 20, static_cast<uint32_t>(dirs.size()));
    const char name[8] = ".rsrc";
    b.insert(b.end(), name, name + 8);
    Put32(b, static_cast<uint32_t>(dirs.size()));
    Put32(b, kRva);
    Put32(b, static_cast<uint32_t>(dirs.size()));
    Put32(b, kRaw);
    PadTo(b, b.size() + 16);
    PadTo(b, kRaw);
    Append(b, dirs);
    return b;
}

// A group's directory: one entry per image, naming it by id.
inline Bytes Group(uint16_t type, const std::vector<std::pair<fixture::WinImage, uint16_t>>& images) {
    Bytes b;
    Put16(b, 0);
    Put16(b, type);
    Put16(b, static_cast<uint32_t>(images.size()));
    for (const auto& [img, id] : images) {
        if (type == 1) {
            b.push_back(static_cast<uint8_t>(img.cx));
            b.push_back(static_cast<uint8_t>(img.cy));
            b.push_back(0);
            b.push_back(0);
            Put16(b, img.word4);
            Put16(b, img.word6);
        } else {
            Put16(b, img.cx);
            Put16(b, 2 * img.cy);
            Put16(b, 1);
            Put16(b, img.bitCount);
        }
        Put32(b, static_cast<uint32_t>(img.Data().size()) + (type == 2 ? 4 : 0));
        Put16(b, id);
    }
    return b;
}

}  // namespace fixture

#endif
