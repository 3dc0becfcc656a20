/*
 * Escapes arbitrary bytes for output. JsonString walks the bytes once and applies the first rule
 * that fits: quote or backslash, control byte, plain ASCII, a whole UTF-8 sequence, or a stray
 * byte. EscapeControlBytes shares the control-byte escape but leaves a backslash single, so its
 * result cannot be turned back for certain.
 */
#include "common/text_escape.h"

#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at p (before end), or 0.
size_t Utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char ch = *p;
    size_t cb = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // what the second byte may be
    // C0 and C1 could start only overlong forms, and F5 and above would pass U+10FFFF; like lone
    // continuation bytes, they leave cb at 0.
    if (ch >= 0xC2 && ch <= 0xDF)
        cb = 2;
    else if (ch >= 0xE0 && ch <= 0xEF) {
        cb = 3;
        if (ch == 0xE0) lo = 0xA0;
        if (ch == 0xED) hi = 0x9F;  // no surrogates
    } else if (ch >= 0xF0 && ch <= 0xF4) {
        cb = 4;
        if (ch == 0xF0) lo = 0x90;
        if (ch == 0xF4) hi = 0x8F;
    }
    // The length is tested before p[1] is read, so a sequence cut off by end is never read past
    // it.
    if (cb == 0 || static_cast<size_t>(end - p) < cb || p[1] < lo || p[1] > hi) return 0;
    for (size_t i = 2; i < cb; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return cb;
}

bool IsControlByte(unsigned char ch) { return ch < 0x20 || ch == 0x7F; }

// A control byte as JSON writes it: \u00XX.
void AppendControlEscape(std::string& out, unsigned char ch) {
    char sz[8];
    std::snprintf(sz, sizeof sz, "\\u%04x", ch);
    out += sz;
}

}  // namespace

std::string JsonString(const std::string& bytes) {
    std::string out = "\"";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    char sz[8];
    while (p < end) {
        const unsigned char ch = *p;
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
            ++p;
        } else if (IsControlByte(ch)) {
            AppendControlEscape(out, ch);
            ++p;
        } else if (ch < 0x80) {
            out += static_cast<char>(ch);
            ++p;
        } else if (const size_t cb = Utf8Length(p, end)) {
            out.append(reinterpret_cast<const char*>(p), cb);
            p += cb;
        } else {
            std::snprintf(sz, sizeof sz, "\\udc%02x", ch);
            out += sz;
            ++p;
        }
    }
    return out + "\"";
}

std::string EscapeControlBytes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        if (IsControlByte(static_cast<unsigned char>(ch)))
            AppendControlEscape(out, static_cast<unsigned char>(ch));
        else
            out += ch;
    }
    return out;
}
