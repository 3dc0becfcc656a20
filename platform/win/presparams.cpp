// Presentation parameters with their inheritance, the fonts they name, and dialog units.
#include <QApplication>
#include <QFontMetrics>
#include <QStringDecoder>

#include <cstring>

#include "gpi/gpi_internal.h"
#include "win/window.h"

namespace platform::win {
namespace {

// The home system's font faces and the families fontconfig knows them by.
struct FaceAlias {
    // Compared with the whole face name, case included: "helv" does not match and is handed to Qt
    // as a family name of its own.
    const char* face;
    const char* family;
};

constexpr FaceAlias kFaceAliases[] = {
    {"Helv", "Helvetica"},
    {"Tms Rmn", "Times"},
    {"Courier", "Courier"},
    {"System Monospaced", "Monospace"},
};

// Stops at the first zero byte, or at the end of the value when there is none, so a string stored
// with or without its terminator reads the same.
std::string StringValue(const std::vector<BYTE>& value) {
    auto end = std::find(value.begin(), value.end(), BYTE{0});
    return std::string(value.begin(), end);
}

// "8.Helv": points, a dot, the face. Anything unreadable leaves the fallback.
QFont FontFromNameSize(const std::string& nameSize, const QFont& fallback) {
    size_t dot = nameSize.find('.');
    // The dot must stand at index 1 to 3, which limits the size to three digits and keeps the sum
    // below from overflowing. "10.Helv" has its dot at 2 and gives 10 points.
    if (dot == 0 || dot == std::string::npos || dot > 3) return fallback;
    int points = 0;
    for (size_t i = 0; i < dot; ++i) {
        if (nameSize[i] < '0' || nameSize[i] > '9') return fallback;
        points = points * 10 + (nameSize[i] - '0');
    }
    std::string face = nameSize.substr(dot + 1);
    if (points == 0 || face.empty()) return fallback;
    // Starting from the fallback keeps its weight and style. "System Proportional" keeps its
    // family too and changes the size alone.
    QFont font = fallback;
    if (face != "System Proportional") {
        QString family = QString::fromLatin1(face.c_str());
        for (const FaceAlias& alias : kFaceAliases)
            if (face == alias.face) family = QString::fromLatin1(alias.family);
        font.setFamilies({family});
    }
    font.setPointSize(points);
    return font;
}

// Tells a window, then the children that inherit the value. A child with its own value for the id
// ends the walk there, and its descendants are not told either. The window is looked up after the
// send because its procedure may have destroyed it; the child list is copied because handlers may
// change it, and each child is looked up again for the same reason.
void SendPresParamChanged(HWND hwnd, ULONG id) {
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
    Window* window = FindWindow(hwnd);
    if (!window) return;
    std::vector<HWND> children = window->children;
    for (HWND child : children)
        if (Window* c = FindWindow(child); c && !c->presParams.count(id)) SendPresParamChanged(child, id);
}

}  // namespace

// Decodes the bytes as UTF-8, and the whole text as Latin-1 if any of it is malformed. The
// stateless flag makes a sequence cut off at the end count as an error too. A lone byte 0xE9 thus
// shows as é.
QString DisplayText(std::string_view bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The nearest window that has the id wins, even when its value is empty. The pointer leads into
// that window's own table, so use or copy it before the parameter is set again.
const std::vector<BYTE>* FindPresParam(const Window& window, ULONG id, bool inherit) {
    for (const Window* w = &window; w; w = inherit ? FindWindow(w->parent) : nullptr) {
        auto it = w->presParams.find(id);
        if (it != w->presParams.end()) return &it->second;
    }
    return nullptr;
}

QFont FontOf(const Window& window) {
    QFont system = QApplication::font();
    const std::vector<BYTE>* value = FindPresParam(window, PP_FONTNAMESIZE);
    return value ? FontFromNameSize(StringValue(*value), system) : system;
}

// Nearness counts before kind: a child's colour index beats its parent's RGB value, while within
// one window RGB is tried first. A value that is too short or not a valid colour is passed over
// and the search goes on. With no result the caller picks its own default, as static text does.
std::optional<uint32_t> ForegroundColorOf(const Window& window) {
    for (const Window* w = &window; w; w = FindWindow(w->parent)) {
        for (ULONG id : {PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX}) {
            auto it = w->presParams.find(id);
            if (it == w->presParams.end() || it->second.size() < 4) continue;
            LONG value = 0;
            std::memcpy(&value, it->second.data(), 4);
            bool rgb = id == PP_FOREGROUNDCOLOR;
            if (!gpi::IsValidColour(rgb, value)) continue;
            return gpi::ResolveColour(rgb, value, gpi::ColourRole::Foreground);
        }
    }
    return std::nullopt;
}

void ApplyPresParamsToWidgets(Window& window) {
    if (window.widget) {
        // Only a font that differs is set: a new font makes a widget measure its text again, and
        // the first measuring loads the font database.
        if (QFont font = FontOf(window); window.widget->font() != font) window.widget->setFont(font);
        // Without a colour in the chain the widget's palette stays as it is.
        if (std::optional<uint32_t> rgb = ForegroundColorOf(window)) {
            QPalette palette = window.widget->palette();
            QColor colour = QColor::fromRgb(*rgb);
            // Widgets of different kinds draw their text with different palette roles, so all
            // three get the colour.
            palette.setColor(QPalette::WindowText, colour);
            palette.setColor(QPalette::ButtonText, colour);
            palette.setColor(QPalette::Text, colour);
            window.widget->setPalette(palette);
        }
    }
    // Descendants with values of their own are visited as well, since each one works out its font
    // and colour afresh.
    for (HWND child : window.children)
        if (Window* c = FindWindow(child)) ApplyPresParamsToWidgets(*c);
}

}  // namespace platform::win

using namespace platform::win;

// Stores a copy of the bytes, then updates the widgets, then sends the messages, so a handler of
// WM_PRESPARAMCHANGED already finds the new value and font in place. A length of zero stores an
// empty value, which still hides an inherited one from FindPresParam.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
    Window* window = FindWindow(hwnd);
    if (!window || (cbParam && !pbParam) || cbParam > 0xFFFF) return FALSE;
    const BYTE* bytes = static_cast<const BYTE*>(pbParam);
    window->presParams[id] = std::vector<BYTE>(bytes, bytes + cbParam);
    ApplyPresParamsToWidgets(*window);
    SendPresParamChanged(hwnd, id);
    return TRUE;
}

// Looks for id1 along the whole parent chain before trying id2, so an inherited id1 beats the
// window's own id2. Returns the number of bytes copied, and sets *pulId only when a value is
// answered.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs) {
    Window* window = FindWindow(hwnd);
    if (!window || !pbBuf) return 0;
    bool inherit = !(fs & QPF_NOINHERIT);
    for (ULONG id : {id1, id2}) {
        if (id == 0) continue;
        const std::vector<BYTE>* value = FindPresParam(*window, id, inherit);
        if (!value) continue;
        bool asIndex = (id == id1 && (fs & QPF_ID1COLORINDEX)) || (id == id2 && (fs & QPF_ID2COLORINDEX));
        std::vector<BYTE> bytes = *value;
        if (asIndex && bytes.size() >= 4) {
            // Index attributes are answered as RGB values when the caller asks so.
            LONG index = 0;
            std::memcpy(&index, bytes.data(), 4);
            // An index that is no valid colour counts as not found, and the search moves on to the
            // next id.
            if (!platform::gpi::IsValidColour(false, index)) continue;
            uint32_t rgb = platform::gpi::ResolveColour(false, index, platform::gpi::ColourRole::Foreground);
            bytes.assign(4, 0);
            std::memcpy(bytes.data(), &rgb, 4);
        }
        // A buffer that is too small gets the first cbBuf bytes, and the shortened count is
        // returned.
        ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(bytes.size()));
        std::memcpy(pbBuf, bytes.data(), n);
        if (pulId) *pulId = id;
        return n;
    }
    return 0;
}

// Converts points in place: 4 horizontal units make one average character width, 8 vertical units
// one line height. With a character 6 pels wide and 16 high, (40, 24) becomes (60, 48) and
// converts back to (40, 24). Fractions are cut off, so a round trip can lose a unit: at width 7,
// 10 gives 17, and 17 gives 9.
BOOL WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords) {
    Window* window = FindWindow(hwndDlg, true);
    if (!window || (cwpt && !prgwptl) || !qApp) return FALSE;
    QFontMetrics metrics(hwndDlg == HWND_DESKTOP ? QApplication::font() : FontOf(*window));
    // The font's measures in pels (device pixels).
    double charWidth = std::max(1, metrics.averageCharWidth()) * DeviceScale();
    // The minimum of 1 keeps the divisions of the reverse direction away from zero.
    double charHeight = std::max(1, metrics.height()) * DeviceScale();
    for (ULONG i = 0; i < cwpt; ++i) {
        POINTL& p = prgwptl[i];
        if (fCalcWindowCoords) {
            p.x = static_cast<LONG>(p.x * charWidth / 4);
            p.y = static_cast<LONG>(p.y * charHeight / 8);
        } else {
            p.x = static_cast<LONG>(p.x * 4 / charWidth);
            p.y = static_cast<LONG>(p.y * 8 / charHeight);
        }
    }
    return TRUE;
}
