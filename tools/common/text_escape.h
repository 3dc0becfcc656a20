// Names in the tools' output: as JSON strings, and in messages on stderr.
#ifndef TARVELO_TOOLS_COMMON_TEXT_ESCAPE_H
#define TARVELO_TOOLS_COMMON_TEXT_ESCAPE_H

#include <string>

// The bytes as a JSON string. Valid UTF-8 passes as it is; every byte that is not part of valid
// UTF-8 is written as the escape \udcXX (XX the byte), a lone surrogate that no UTF-8 text can
// hold, so that the bytes come back exactly: in Python, json.loads and then
// str.encode("utf-8", "surrogateescape").
std::string JsonString(const std::string& bytes);

// The text with every control byte (0x00 to 0x1F, 0x7F) written as JSON writes it, \u00XX, so
// that a name holding a newline keeps its message on one line. Other bytes pass as they are.
std::string EscapeControlBytes(const std::string& text);

#endif
