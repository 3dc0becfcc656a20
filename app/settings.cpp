// The viewer's settings, kept for the next start in a small text file,
// $XDG_CONFIG_HOME/tarvelo/settings (~/.config/tarvelo/settings by default): one "key=value" per
// line, the value as bytes. Lines of keys the program does not know are kept when it writes. A file
// that is missing, unreadable or damaged gives the defaults; a setting that cannot be written is
// simply not kept. The file is read and written up to CB_SETTINGSMAX bytes, whatever is there.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "resources/ids.h"

// Room for eight recent paths of the longest length a host path may have, and the other keys.
#define CB_SETTINGSMAX (64u << 10)
// Symbolic links followed to the file the settings name live in.
#define CLINKSMAX 40

static const struct {
    ULONG idm;
    PCSZ pszName;
} aBackdropNames[] = {
    {IDM_WHITE, "white"},
    {IDM_GREY, "grey"},
    {IDM_BLACK, "black"},
    {IDM_CHECKERBOARD, "checkerboard"},
};

static const CHAR szBackdropKey[] = "backdrop";

// The settings file; empty when the environment names none (no absolute path in
// XDG_CONFIG_HOME or HOME).
static std::filesystem::path SettingsFile(void) {
    PCSZ pszConfig = std::getenv("XDG_CONFIG_HOME");
    PCSZ pszHome = std::getenv("HOME");

    if (pszConfig && pszConfig[0] == '/') return std::filesystem::path(pszConfig) / "tarvelo" / "settings";
    if (pszHome && pszHome[0] == '/') return std::filesystem::path(pszHome) / ".config" / "tarvelo" / "settings";
    return {};
}

// The file's lines, without their newlines. A last line cut off by the size limit is left out.
static std::vector<std::string> ReadSettingLines(void) {
    std::filesystem::path file = SettingsFile();
    std::vector<std::string> lines;
    std::error_code ec;
    std::string text(CB_SETTINGSMAX + 1, '\0');
    size_t cb, start, end;
    FILE* pf;

    // Only a regular file is opened: a pipe or a device there must not hold up the start.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return lines;
    pf = std::fopen(file.c_str(), "rb");
    if (!pf) return lines;
    cb = std::fread(text.data(), 1, text.size(), pf);
    std::fclose(pf);
    text.resize(cb);
    if (cb > CB_SETTINGSMAX) text.resize(text.rfind('\n', CB_SETTINGSMAX - 1) + 1);

    for (start = 0; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::vector<std::string> QuerySettingValues(PCSZ pszKey) {
    std::vector<std::string> values;
    size_t cchKey = std::strlen(pszKey);

    for (const std::string& line : ReadSettingLines())
        if (line.size() > cchKey && line.compare(0, cchKey, pszKey) == 0 && line[cchKey] == '=')
            values.push_back(line.substr(cchKey + 1));
    return values;
}

// Where the settings are written: the file itself, or the file a symbolic link there leads to,
// so that a settings file kept elsewhere (a dotfiles repository) stays a link.
static std::filesystem::path WrittenFile(std::filesystem::path file) {
    std::error_code ec;
    int cLinks;

    for (cLinks = 0; cLinks < CLINKSMAX && std::filesystem::is_symlink(file, ec); cLinks++) {
        std::filesystem::path target = std::filesystem::read_symlink(file, ec);
        if (ec) break;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

// Writes the lines beside the file under a name of its own ("x": never over another's) and renames
// them over it, so that the file is always either the old settings or the new ones, whoever else
// writes it at the same time.
static void WriteSettingLines(const std::vector<std::string>& lines) {
    std::filesystem::path file = SettingsFile();
    std::filesystem::path pathTemp;
    std::error_code ec;
    CHAR szSuffix[16];
    FILE* pf;
    BOOL fWritten = TRUE;

    if (file.empty()) return;
    std::filesystem::create_directories(file.parent_path(), ec);
    file = WrittenFile(file);

    std::snprintf(szSuffix, sizeof(szSuffix), ".%08x",
                  (unsigned)std::chrono::steady_clock::now().time_since_epoch().count());
    pathTemp = file;
    pathTemp += szSuffix;
    pf = std::fopen(pathTemp.c_str(), "wx");
    if (!pf) return;
    for (const std::string& line : lines) fWritten = fWritten && std::fprintf(pf, "%s\n", line.c_str()) >= 0;
    fWritten = std::fclose(pf) == 0 && fWritten;
    if (!fWritten || std::rename(pathTemp.c_str(), file.c_str()) != 0) std::remove(pathTemp.c_str());
}

void SaveSettingValues(PCSZ pszKey, const std::vector<std::string>& values) {
    std::vector<std::string> lines;
    size_t cchKey = std::strlen(pszKey);
    size_t cbFile = 0;

    for (const std::string& value : values) {
        if (value.find_first_of(std::string("\n\0", 2)) != std::string::npos) continue;
        lines.push_back(std::string(pszKey) + "=" + value);
        cbFile += lines.back().size() + 1;
    }
    // The other keys' lines follow while they fit in what a start reads back.
    for (std::string& line : ReadSettingLines()) {
        if (line.compare(0, cchKey, pszKey) == 0 && line.size() > cchKey && line[cchKey] == '=') continue;
        if (line.empty() || cbFile + line.size() + 1 > CB_SETTINGSMAX) continue;
        cbFile += line.size() + 1;
        lines.push_back(std::move(line));
    }
    WriteSettingLines(lines);
}

ULONG LoadBackdropSetting(void) {
    std::vector<std::string> values = QuerySettingValues(szBackdropKey);

    if (values.empty()) return IDM_WHITE;
    std::string value = values.front();
    if (!value.empty() && value.back() == '\r') value.pop_back();
    for (const auto& name : aBackdropNames)
        if (value == name.pszName) return name.idm;
    return IDM_WHITE;
}

void SaveBackdropSetting(ULONG idm) {
    for (const auto& name : aBackdropNames)
        if (name.idm == idm) SaveSettingValues(szBackdropKey, {name.pszName});
}
