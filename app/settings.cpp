// The viewer's settings, kept for the next start in a small text file,
// $XDG_CONFIG_HOME/tarvelo/settings (~/.config/tarvelo/settings by default): one "key=value" line
// per setting, for example "backdrop=grey" and "zoom=3". Lines that cannot be read are passed
// over; a file that is missing, unreadable or damaged gives each setting its default; a setting
// that cannot be written is simply not kept.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/app.h"

#define CB_SETTINGSMAX 16384

// The settings directory; empty when the environment names none (no absolute path in
// XDG_CONFIG_HOME or HOME).
static std::filesystem::path SettingsDirectory(void) {
    PCSZ pszConfig = std::getenv("XDG_CONFIG_HOME");
    PCSZ pszHome = std::getenv("HOME");

    if (pszConfig && pszConfig[0] == '/') return std::filesystem::path(pszConfig) / "tarvelo";
    if (pszHome && pszHome[0] == '/') return std::filesystem::path(pszHome) / ".config" / "tarvelo";
    return {};
}

// The whole settings file, "" when there is none or it cannot be read. Only a regular file is
// opened: a pipe or a device there must not hold up the start.
static std::string ReadSettingsText(const std::filesystem::path& dir) {
    std::error_code ec;
    std::string text(CB_SETTINGSMAX, '\0');
    FILE* pf;

    if (dir.empty() || !std::filesystem::is_regular_file(dir / "settings", ec)) return {};
    pf = std::fopen((dir / "settings").c_str(), "rb");
    if (!pf) return {};
    text.resize(std::fread(text.data(), 1, CB_SETTINGSMAX, pf));
    std::fclose(pf);
    return text;
}

// The offset of the line "key=..." in text and the length of its value, or npos.
static size_t FindSettingLine(const std::string& text, PCSZ pszKey, size_t* pcchValue) {
    const size_t cchKey = std::strlen(pszKey);
    size_t ich = 0;

    while (ich < text.size()) {
        size_t ichEnd = text.find('\n', ich);
        if (ichEnd == std::string::npos) ichEnd = text.size();
        if (ichEnd - ich > cchKey && text.compare(ich, cchKey, pszKey) == 0 && text[ich + cchKey] == '=') {
            size_t cchValue = ichEnd - ich - cchKey - 1;
            if (cchValue > 0 && text[ich + cchKey + 1 + cchValue - 1] == '\r') cchValue--;
            *pcchValue = cchValue;
            return ich;
        }
        ich = ichEnd + 1;
    }
    return std::string::npos;
}

BOOL QuerySetting(PCSZ pszKey, PSZ pszValue, ULONG cbValue) {
    std::string text = ReadSettingsText(SettingsDirectory());
    size_t cchValue = 0;
    size_t ich = FindSettingLine(text, pszKey, &cchValue);

    if (ich == std::string::npos || cchValue >= cbValue) return FALSE;
    std::memcpy(pszValue, text.data() + ich + std::strlen(pszKey) + 1, cchValue);
    pszValue[cchValue] = '\0';
    // A value with a zero byte in it is damaged.
    return std::strlen(pszValue) == cchValue;
}

void WriteSetting(PCSZ pszKey, PCSZ pszValue) {
    std::filesystem::path dir = SettingsDirectory();
    std::filesystem::path pathTemp;
    std::error_code ec;
    std::string text;
    size_t ich, cchValue = 0;
    CHAR szSuffix[16];
    FILE* pf;
    BOOL fWritten;

    if (dir.empty()) return;
    // The other settings stay as they are; this one's line is replaced, or added at the end.
    text = ReadSettingsText(dir);
    ich = FindSettingLine(text, pszKey, &cchValue);
    std::string line = std::string(pszKey) + "=" + pszValue;
    if (ich != std::string::npos) {
        size_t ichEnd = text.find('\n', ich);
        text.replace(ich, (ichEnd == std::string::npos ? text.size() : ichEnd) - ich, line);
    } else {
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += line + "\n";
    }
    std::filesystem::create_directories(dir, ec);

    // Written beside the file under a name of its own ("x": never over another's) and then renamed
    // over it, so that the file is always either the old settings or the new ones, whoever else
    // writes it at the same time.
    std::snprintf(szSuffix, sizeof(szSuffix), ".%08x",
                  (unsigned)std::chrono::steady_clock::now().time_since_epoch().count());
    pathTemp = dir / (std::string("settings") + szSuffix);
    pf = std::fopen(pathTemp.c_str(), "wx");
    if (!pf) return;
    fWritten = std::fwrite(text.data(), 1, text.size(), pf) == text.size();
    fWritten = std::fclose(pf) == 0 && fWritten;
    if (!fWritten || std::rename(pathTemp.c_str(), (dir / "settings").c_str()) != 0) std::remove(pathTemp.c_str());
}
