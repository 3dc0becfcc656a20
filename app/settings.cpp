// The viewer's settings, kept for the next start in a small text file,
// $XDG_CONFIG_HOME/tarvelo/settings (~/.config/tarvelo/settings by default): one "key=value" per
// line, the value as bytes, for example "backdrop=grey", "zoom=3" and one "recent=PATH" for each
// recent file. Lines of other keys are kept when one key is written. A file that is missing,
// unreadable or damaged gives each setting its default; a setting that cannot be written is not
// kept, and a settings name that leads to no regular file is not written at all. The file is read
// and written up to CB_SETTINGSMAX bytes, whatever is there.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"

BOOL fToldSettingsNotSaved = FALSE;

// Room for eight recent paths of the longest length a host path may have, and the other keys.
#define CB_SETTINGSMAX (64u << 10)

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

// Writes the lines over the file whole (the file a symbolic link there leads to, so that a
// settings file kept elsewhere, in a dotfiles repository, stays a link), keeping its mode: a
// private file stays private. A name that leads to anything but a regular file (a link to a pipe
// or a device) is not written, and the first such write of a run says so.
static void WriteSettingLines(const std::vector<std::string>& lines) {
    std::filesystem::path file = SettingsFile();
    std::filesystem::file_type type;
    std::error_code ec;
    std::string text;

    if (file.empty()) return;
    std::filesystem::create_directories(file.parent_path(), ec);
    type = std::filesystem::status(file, ec).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
        if (!fToldSettingsNotSaved)
            std::fprintf(stderr, "tarvelo: the settings are not saved: %s is not a regular file\n", file.c_str());
        fToldSettingsNotSaved = TRUE;
        return;
    }
    for (const std::string& line : lines) text += line + "\n";
    DosReplaceHostFile(file.c_str(), text.data(), (ULONG)text.size());
}

static BOOL IsKeyLine(const std::string& line, PCSZ pszKey, size_t cchKey) {
    return line.size() > cchKey && line.compare(0, cchKey, pszKey) == 0 && line[cchKey] == '=';
}

std::vector<std::string> QuerySettingValues(PCSZ pszKey) {
    std::vector<std::string> values;
    size_t cchKey = std::strlen(pszKey);

    for (const std::string& line : ReadSettingLines())
        if (IsKeyLine(line, pszKey, cchKey)) values.push_back(line.substr(cchKey + 1));
    return values;
}

void SaveSettingValues(PCSZ pszKey, const std::vector<std::string>& values) {
    std::vector<std::string> lines, keyLines;
    size_t cchKey = std::strlen(pszKey);
    size_t cbFile = 0;
    BOOL fPlaced = FALSE;

    for (const std::string& value : values) {
        if (value.find_first_of(std::string("\n\0", 2)) != std::string::npos) continue;
        keyLines.push_back(std::string(pszKey) + "=" + value);
        cbFile += keyLines.back().size() + 1;
    }
    // The key's lines go where its first line was (at the end when it had none); the other keys'
    // lines stay in their order while they fit in what a start reads back.
    for (std::string& line : ReadSettingLines()) {
        if (IsKeyLine(line, pszKey, cchKey)) {
            if (!fPlaced) lines.insert(lines.end(), keyLines.begin(), keyLines.end());
            fPlaced = TRUE;
            continue;
        }
        if (line.empty() || cbFile + line.size() + 1 > CB_SETTINGSMAX) continue;
        cbFile += line.size() + 1;
        lines.push_back(std::move(line));
    }
    if (!fPlaced) lines.insert(lines.end(), keyLines.begin(), keyLines.end());
    WriteSettingLines(lines);
}

BOOL QuerySetting(PCSZ pszKey, PSZ pszValue, ULONG cbValue) {
    std::vector<std::string> values = QuerySettingValues(pszKey);

    if (values.empty()) return FALSE;
    std::string& value = values.front();
    if (!value.empty() && value.back() == '\r') value.pop_back();
    // A value with a zero byte in it is damaged.
    if (value.size() >= cbValue || value.find('\0') != std::string::npos) return FALSE;
    std::memcpy(pszValue, value.c_str(), value.size() + 1);
    return TRUE;
}

std::string SettingsFilePath(void) { return SettingsFile().string(); }

void WriteSetting(PCSZ pszKey, PCSZ pszValue) { SaveSettingValues(pszKey, {pszValue}); }
