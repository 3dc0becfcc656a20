// JSON text for the tool's output.
#ifndef TARVELO_TOOLS_EXPORT_JSON_H
#define TARVELO_TOOLS_EXPORT_JSON_H

#include <string>

// The bytes as a JSON string. Valid UTF-8 passes as it is; every byte that is not part of valid
// UTF-8 is written as the escape \udcXX (XX the byte), a lone surrogate that no UTF-8 text can
// hold, so that the bytes come back exactly: in Python, json.loads and then
// str.encode("utf-8", "surrogateescape").
std::string JsonString(const std::string& bytes);

#endif
