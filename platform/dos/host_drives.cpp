/*
 * Turns the kernel's mount tables into a table of lettered drives. ParseMountInfo and
 * ReadHostMounts collect mount points in a sorted map before handing them out as a list, so a
 * point occurs once and the list is in path order. ScanHostDrives takes such a list together with
 * the caller's drive table and updates that table in place, which makes the table itself the only
 * memory of letters between scans. HostLabel stands apart: it finds a label by comparing device
 * numbers, not through the mounts.
 */
#include "dos/host_drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace platform::dos {
namespace {

// Mount tables write space, tab, newline and backslash in paths as \ and three octal digits.
std::string DecodeOctalEscapes(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // The bound makes sure that three characters follow the backslash; anything that is not a
        // full escape is copied as it stands. For \040 the digits give 0 | 4 << 3 | 0 = 32, a
        // space.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + i + 1, field.begin() + i + 4, [](char c) { return c >= '0' && c <= '7'; })) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool IsRemovableMountPoint(const std::string& point) {
    for (const char* base : {"/media/", "/run/media/", "/mnt/"}) {
        std::string_view prefix(base);
        // The strict size test leaves out the base directory itself: /media/usb passes, /media/
        // does not.
        if (point.size() > prefix.size() && point.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

std::string FsNameOf(const std::string& type) {
    if (type == "iso9660" || type == "udf") return "CDFS";
    if (type == "vfat" || type == "msdos") return "FAT";
    std::string name = type;
    // Plain char can be negative for non-ASCII bytes, and toupper is not defined for such values,
    // hence the cast.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.empty() ? "UNKNOWN" : name;
}

Drive HostDrive(char letter, const std::string& root, const std::string& fsType) {
    return Drive{letter, root, FsNameOf(fsType), true, true, {}, {}, {}, NO_ERROR, {}};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// udev writes unsafe bytes of a label as \x and two hex digits.
std::string DecodeHexEscapes(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // HexDigit gives -1 for anything but a hex digit, so both are checked before the
        // arithmetic: \x20 becomes 2 * 16 + 0 = 32, a space.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && HexDigit(name[i + 2]) >= 0 &&
            HexDigit(name[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(name[i + 2]) * 16 + HexDigit(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::vector<HostMount> Deduplicated(std::map<std::string, std::string>&& types) {
    std::vector<HostMount> mounts;
    for (auto& [point, type] : types) mounts.push_back(HostMount{point, std::move(type)});
    return mounts;
}

}  // namespace

std::vector<HostMount> ParseMountInfo(const std::string& text) {
    std::map<std::string, std::string> types;
    std::istringstream lines(text);
    std::string line;
    // id parent major:minor root mount-point options [optional fields] - type source ...
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, field, type;
        if (!(fields >> id >> parent >> device >> root >> point)) continue;
        // The number of optional fields varies, so skip to the lone hyphen. A line without one
        // runs the stream dry, the read of the type then fails and the line is dropped.
        while (fields >> field && field != "-") {
        }
        if (fields >> type) types[DecodeOctalEscapes(point)] = type;
    }
    return Deduplicated(std::move(types));
}

std::vector<HostMount> ReadHostMounts() {
    std::ifstream info("/proc/self/mountinfo");
    if (info) {
        std::ostringstream text;
        text << info.rdbuf();
        return ParseMountInfo(text.str());
    }
    std::map<std::string, std::string> types;
    std::ifstream table("/proc/mounts");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string source, point, type;
        if (fields >> source >> point >> type) types[DecodeOctalEscapes(point)] = type;
    }
    return Deduplicated(std::move(types));
}

void ScanHostDrives(std::vector<Drive>& drives, const std::vector<HostMount>& mounts) {
    auto mountAt = [&](const std::string& point) {
        return std::find_if(mounts.begin(), mounts.end(), [&](const HostMount& m) { return m.point == point; });
    };
    if (drives.empty()) {
        auto root = mountAt("/");
        drives.push_back(HostDrive('C', "/", root != mounts.end() ? root->fsType : ""));
    }
    for (Drive& drive : drives) {
        if (drive.root == "/") continue;
        auto mount = mountAt(drive.root);
        // A drive that has gone keeps its root, so the same mount point finds its old letter again
        // when it comes back.
        drive.present = mount != mounts.end();
        if (drive.present) drive.fsName = FsNameOf(mount->fsType);
    }
    for (const HostMount& mount : mounts) {  // in path order
        const std::string& point = mount.point;
        if (!IsRemovableMountPoint(point)) continue;
        if (std::any_of(drives.begin(), drives.end(), [&](const Drive& d) { return d.root == point; })) continue;
        char letter = 'D';
        // Drives that are not present still hold their letters here. With C, D and F in the table,
        // the next new mount gets E.
        while (letter <= 'Z' &&
               std::any_of(drives.begin(), drives.end(), [&](const Drive& d) { return d.letter == letter; }))
            ++letter;
        if (letter > 'Z') break;
        drives.push_back(HostDrive(letter, point, mount.fsType));
    }
    // A new drive may have filled a gap, so the order by letter is restored. Growing and sorting
    // move the elements, so references into the table must not be kept across a scan.
    std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
}

std::string HostLabel(const std::string& root) {
    struct stat rootStat;
    if (stat(root.c_str(), &rootStat) != 0) return {};
    const std::string base = "/dev/disk/by-label";
    DIR* dir = opendir(base.c_str());
    if (!dir) return {};
    std::string label;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        struct stat device;
        // stat follows a link to the device node. The node's own number is st_rdev, while st_dev
        // of the root names the device that directory lives on.
        if (stat((base + "/" + entry->d_name).c_str(), &device) == 0 && S_ISBLK(device.st_mode) &&
            device.st_rdev == rootStat.st_dev) {
            // Cut after decoding, so that an escape counts as one byte.
            label = DecodeHexEscapes(entry->d_name).substr(0, 11);
            break;
        }
    }
    closedir(dir);
    return label;
}

}  // namespace platform::dos
