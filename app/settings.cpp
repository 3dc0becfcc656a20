// The viewer's one setting, the backdrop, kept for the next start in a small text file,
// $XDG_CONFIG_HOME/tarvelo/settings (~/.config/tarvelo/settings by default), one line:
// "backdrop=white", "grey", "black" or "checkerboard". A file that is missing, unreadable or
// damaged gives White; a setting that cannot be written is simply not kept.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/app.h"
#include "resources/ids.h"

#define CB_SETTINGSMAX 256

static const struct {
    ULONG idm;
    PCSZ pszName;
} aBackdropNames[] = {
    {IDM_WHITE, "white"},
    {IDM_GREY, "grey"},
    {IDM_BLACK, "black"},
    {IDM_CHECKERBOARD, "checkerboard"},
};

static const CHAR szBackdropKey[] = "backdrop=";

// The settings directory; empty when the environment names none (no absolute path in
// XDG_CONFIG_HOME or HOME).
static std::filesystem::path SettingsDirectory(void) {
    PCSZ pszConfig = std::getenv("XDG_CONFIG_HOME");
    PCSZ pszHome = std::getenv("HOME");

    if (pszConfig && pszConfig[0] == '/') return std::filesystem::path(pszConfig) / "tarvelo";
    if (pszHome && pszHome[0] == '/') return std::filesystem::path(pszHome) / ".config" / "tarvelo";
    return {};
}

ULONG LoadBackdropSetting(void) {
    std::filesystem::path dir = SettingsDirectory();
    std::error_code ec;
    CHAR achText[CB_SETTINGSMAX + 1];
    size_t cb, cchValue;
    FILE* pf;

    // Only a regular file is opened: a pipe or a device there must not hold up the start.
    if (dir.empty() || !std::filesystem::is_regular_file(dir / "settings", ec)) return IDM_WHITE;
    pf = std::fopen((dir / "settings").c_str(), "rb");
    if (!pf) return IDM_WHITE;
    cb = std::fread(achText, 1, CB_SETTINGSMAX, pf);
    std::fclose(pf);
    achText[cb] = '\0';

    if (std::strncmp(achText, szBackdropKey, sizeof(szBackdropKey) - 1) != 0) return IDM_WHITE;
    PCSZ pszValue = achText + sizeof(szBackdropKey) - 1;
    cchValue = std::strcspn(pszValue, "\r\n");
    for (const auto& name : aBackdropNames)
        if (std::strlen(name.pszName) == cchValue && std::strncmp(pszValue, name.pszName, cchValue) == 0)
            return name.idm;
    return IDM_WHITE;
}

void SaveBackdropSetting(ULONG idm) {
    std::filesystem::path dir = SettingsDirectory();
    std::filesystem::path pathTemp;
    std::error_code ec;
    PCSZ pszName = NULL;
    CHAR szSuffix[16];
    FILE* pf;
    BOOL fWritten;

    for (const auto& name : aBackdropNames)
        if (name.idm == idm) pszName = name.pszName;
    if (!pszName || dir.empty()) return;
    std::filesystem::create_directories(dir, ec);

    // Written beside the file under a name of its own ("x": never over another's) and then renamed
    // over it, so that the file is always either the old setting or the new one, whoever else
    // writes it at the same time.
    std::snprintf(szSuffix, sizeof(szSuffix), ".%08x",
                  (unsigned)std::chrono::steady_clock::now().time_since_epoch().count());
    pathTemp = dir / (std::string("settings") + szSuffix);
    pf = std::fopen(pathTemp.c_str(), "wx");
    if (!pf) return;
    fWritten = std::fprintf(pf, "%s%s\n", szBackdropKey, pszName) > 0;
    fWritten = std::fclose(pf) == 0 && fWritten;
    if (!fWritten || std::rename(pathTemp.c_str(), (dir / "settings").c_str()) != 0) std::remove(pathTemp.c_str());
}
