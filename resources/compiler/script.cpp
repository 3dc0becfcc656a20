// Reads the resource script language:
//   MENU id BEGIN { MENUITEM "text", id [, style [, attribute]] | MENUITEM SEPARATOR
//                 | SUBMENU "text", id [, style [, attribute]] BEGIN ... END } END
//   ACCELTABLE id BEGIN { key, command { , option } } END
//   POINTER id "file"
//   DLGTEMPLATE id BEGIN
//       DIALOG "title", id, x, y, cx, cy, style  { attribute }
//       BEGIN { CONTROL "text", id, x, y, cx, cy, class, style  { attribute } } END
//   END
// where an attribute is  PRESPARAMS ppid, "string" | PRESPARAMS ppid, value  |  CTLDATA ULONG value,
// a value is names and numbers joined by "|", and "//" starts a comment. An accelerator's key is a
// one-character string (AF_CHAR) or a value with the option VIRTUALKEY; the options are VIRTUALKEY,
// CHAR, SHIFT, CONTROL and ALT. In strings \t is a tab and \\ a backslash.
#include "resources/compiler/script.h"

#include <cctype>
#include <stdexcept>

#include "os2.h"
#include "resources/compiler/symbols.h"

namespace rc {
namespace {

struct ParseError : std::runtime_error {
    ParseError(int line, const std::string& what) : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

enum class Kind { Name, Number, String, Comma, Bar, Minus, End };

// For a string, text holds the contents without quotes and with escapes resolved. The number field
// has a meaning only for Kind::Number; text is also what error messages quote.
struct Token {
    Kind kind;
    std::string text;
    int64_t number = 0;
    int line = 0;
};

// Makes one pass over the text. Comments stop before their newline and strings may not cross one,
// so every newline reaches the branch that counts lines.
std::vector<Token> Tokenize(const std::string& text) {
    std::vector<Token> tokens;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        // The character tests of <cctype> are undefined for negative values, which a plain char
        // can have for bytes above 127.
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Must precede the isspace branch, which would also accept a newline but not count it.
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(c)) {
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '"') {
            std::string value;
            size_t at = i + 1;
            // Stopping at a newline lets a missing quote be reported on the line where the string
            // began.
            for (; at < text.size() && text[at] != '"' && text[at] != '\n'; ++at) {
                if (text[at] != '\\') {
                    value += text[at];
                } else if (at + 1 < text.size() && (text[at + 1] == 't' || text[at + 1] == '\\')) {
                    // Steps onto the letter after the backslash; the loop's own increment then
                    // passes it. A backslash before a quote is not among the escapes, so a string
                    // cannot contain a quote.
                    value += text[++at] == 't' ? '\t' : '\\';
                } else {
                    throw ParseError(line, "unknown escape in string");
                }
            }
            if (at >= text.size() || text[at] != '"') throw ParseError(line, "unterminated string");
            tokens.push_back({Kind::String, value, 0, line});
            i = at + 1;
        } else if (std::isalpha(c) || c == '_') {
            size_t end = i;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            tokens.push_back({Kind::Name, text.substr(i, end - i), 0, line});
            i = end;
        } else if (std::isdigit(c)) {
            // Takes all letters and digits together, so that 0x1F stays whole and 12ab is rejected
            // as one bad number instead of splitting into a number and a name.
            size_t end = i;
            while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
            std::string digits = text.substr(i, end - i);
            size_t used = 0;
            int64_t value = 0;
            try {
                // Base 0 goes by the prefix: 10 is ten, 0x10 is sixteen and 010 is eight.
                value = std::stoll(digits, &used, 0);
            } catch (const std::exception&) {
                // Covers numbers too large for 64 bits. The digits are never empty, so a count of
                // 0 always fails the test below.
                used = 0;
            }
            if (used != digits.size()) throw ParseError(line, "bad number " + digits);
            tokens.push_back({Kind::Number, digits, value, line});
            i = end;
        } else if (c == ',' || c == '|' || c == '-') {
            tokens.push_back({c == ',' ? Kind::Comma : c == '|' ? Kind::Bar : Kind::Minus, std::string(1, c), 0, line});
            ++i;
        } else {
            throw ParseError(line, std::string("unexpected character '") + static_cast<char>(c) + "'");
        }
    }
    // A closing token means that Peek has something to return even for an empty script, and its
    // text completes messages such as "expected BEGIN, not end of file".
    tokens.push_back({Kind::End, "end of file", 0, line});
    return tokens;
}

// A recursive descent parser that decides by looking one token ahead. Each Parse method consumes
// its whole construct, including the closing END, and leaves the next token to its caller. Errors
// leave through ParseError, so no method returns a status.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // Each resource is added only after it has been parsed completely. When a later one fails,
    // those before it remain in script.
    void ParseAll(Script* script) {
        while (Peek().kind != Kind::End) {
            const Token& keyword = Keyword("MENU, ACCELTABLE, DLGTEMPLATE or POINTER");
            if (keyword.text == "MENU") {
                script->menus.push_back(ParseMenu());
            } else if (keyword.text == "ACCELTABLE") {
                script->accelTables.push_back(ParseAccelTable());
            } else if (keyword.text == "DLGTEMPLATE") {
                script->dialogs.push_back(ParseDialogTemplate());
            } else if (keyword.text == "POINTER") {
                PointerFile pointer;
                pointer.id = Id(Value());
                // Taken before the string is consumed, so this is the line of the file name rather
                // than of the keyword.
                pointer.line = Peek().line;
                pointer.fileName = Expect(Kind::String, "a file name").text;
                script->pointers.push_back(pointer);
            } else {
                throw ParseError(keyword.line,
                                 "expected MENU, ACCELTABLE, DLGTEMPLATE or POINTER, not " + keyword.text);
            }
        }
    }

private:
    const Token& Peek() const { return tokens_[pos_]; }

    const Token& Next() {
        const Token& token = tokens_[pos_];
        // The End token is never passed, so pos_ stays in range however often this is called at
        // the end.
        if (token.kind != Kind::End) ++pos_;
        return token;
    }

    const Token& Expect(Kind kind, const char* what) {
        if (Peek().kind != kind)
            throw ParseError(Peek().line, std::string("expected ") + what + ", not " + Peek().text);
        return Next();
    }

    // A name that the caller then checks against the keywords it lists in expected.
    const Token& Keyword(const char* expected) { return Expect(Kind::Name, expected); }

    void ExpectKeyword(const char* keyword) {
        if (Peek().kind != Kind::Name || Peek().text != keyword) {
            throw ParseError(Peek().line, std::string("expected ") + keyword + ", not " + Peek().text);
        }
        Next();
    }

    bool AtKeyword(const char* keyword) const { return Peek().kind == Kind::Name && Peek().text == keyword; }

    void Comma() { Expect(Kind::Comma, "','"); }

    // Carries the line along, so that the range checks below can report where the value began.
    // Being 64 bits wide, it holds any signed or unsigned 32-bit value before it is narrowed.
    struct Number {
        int64_t value;
        int line;
    };

    // Names and numbers joined by "|"; a single number may be negative.
    Number Value() {
        int line = Peek().line;
        int64_t value = Term();
        while (Peek().kind == Kind::Bar) {
            Next();
            // Flags combine bit by bit: 1|4|8 gives 13.
            value |= Term();
        }
        return {value, line};
    }

    int64_t Term() {
        bool negative = false;
        if (Peek().kind == Kind::Minus) {
            Next();
            negative = true;
        }
        // Consumed before its kind is known; the error below uses the token itself, so it still
        // names the right line.
        const Token& token = Next();
        int64_t value;
        if (token.kind == Kind::Number) {
            value = token.number;
        } else if (token.kind == Kind::Name) {
            std::optional<int64_t> known = LookupValue(token.text);
            if (!known) throw ParseError(token.line, "unknown name " + token.text);
            value = *known;
        } else {
            throw ParseError(token.line, "expected a name or a number, not " + token.text);
        }
        return negative ? -value : value;
    }

    // Ids are 16 bits; -1 is the customary "no id" and becomes 0xFFFF.
    static uint16_t Id(Number n) {
        if (n.value < -1 || n.value > 0xFFFF) throw ParseError(n.line, "id out of range");
        return static_cast<uint16_t>(n.value);
    }

    static int16_t Coordinate(Number n) {
        if (n.value < INT16_MIN || n.value > INT16_MAX) throw ParseError(n.line, "coordinate out of range");
        return static_cast<int16_t>(n.value);
    }

    // Unlike Id, refuses -1, as styles, attributes and key codes have no "none" value here.
    static uint16_t Word(Number n) {
        if (n.value < 0 || n.value > 0xFFFF) throw ParseError(n.line, "value does not fit 16 bits");
        return static_cast<uint16_t>(n.value);
    }

    // 32-bit fields take unsigned flags and signed values (CLR_BLACK is -1) alike.
    static uint32_t Long(Number n) {
        // Both bounds are compared in 64 bits. -1 passes and becomes 0xFFFFFFFF; 0x80000000 passes
        // unchanged.
        if (n.value < INT32_MIN || n.value > UINT32_MAX) throw ParseError(n.line, "value does not fit 32 bits");
        return static_cast<uint32_t>(n.value);
    }

    // Low byte first, the order binary.cpp uses: 0x102 becomes 02 01 00 00. The encoder copies
    // these bytes as they are.
    static void AppendLong(std::vector<uint8_t>* bytes, uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) bytes->push_back(static_cast<uint8_t>(value >> shift));
    }

    Menu ParseMenu() {
        Menu menu;
        menu.id = Id(Value());
        menu.items = ParseMenuBlock();
        return menu;
    }

    // Reads from BEGIN to its matching END and calls itself for each submenu. If END is missing,
    // the next keyword check meets the end of the file and throws.
    std::vector<MenuItem> ParseMenuBlock() {
        std::vector<MenuItem> items;
        ExpectKeyword("BEGIN");
        while (!AtKeyword("END")) {
            const Token& keyword = Keyword("MENUITEM, SUBMENU or END");
            bool submenu = keyword.text == "SUBMENU";
            if (!submenu && keyword.text != "MENUITEM") {
                throw ParseError(keyword.line, "expected MENUITEM, SUBMENU or END, not " + keyword.text);
            }
            MenuItem item;
            if (!submenu && AtKeyword("SEPARATOR")) {
                Next();
                // A separator has no text or id in the script. Its style lacks MIS_TEXT, so the
                // encoder writes no string for it.
                item.style = MIS_SEPARATOR;
                items.push_back(std::move(item));
                continue;
            }
            item.text = Expect(Kind::String, "the item's text").text;
            Comma();
            item.id = Id(Value());
            item.style = MIS_TEXT | (submenu ? MIS_SUBMENU : 0);
            if (Peek().kind == Kind::Comma) {
                Next();
                // Added to the bits set above, never replacing them, because EncodeMenu relies on
                // MIS_TEXT and MIS_SUBMENU to know what to write.
                item.style |= Word(Value());
                // An attribute can only follow a style, so an item that needs just an attribute
                // gives 0 as its style.
                if (Peek().kind == Kind::Comma) {
                    Next();
                    item.attribute = Word(Value());
                }
            }
            if (submenu) item.submenu = ParseMenuBlock();
            items.push_back(std::move(item));
        }
        Next();
        return items;
    }

    AccelTable ParseAccelTable() {
        AccelTable table;
        table.id = Id(Value());
        ExpectKeyword("BEGIN");
        while (!AtKeyword("END")) {
            Accelerator accel;
            // Saved before the key is consumed, for the checks that come after it.
            int line = Peek().line;
            bool character = Peek().kind == Kind::String;
            if (character) {
                const std::string& text = Next().text;
                // Counts bytes after escapes are resolved: "\t" is one character, but a letter
                // that takes two bytes in UTF-8 is refused.
                if (text.size() != 1) throw ParseError(line, "an accelerator's key is one character");
                // Without the cast, a byte such as 0xE9 could be sign-extended to 0xFFE9.
                accel.key = static_cast<unsigned char>(text[0]);
                accel.fs = AF_CHAR;
            } else {
                accel.key = Word(Value());
            }
            Comma();
            accel.cmd = Id(Value());
            while (Peek().kind == Kind::Comma) {
                Next();
                const Token& option = Keyword("an accelerator option");
                if (option.text == "VIRTUALKEY")
                    accel.fs |= AF_VIRTUALKEY;
                else if (option.text == "CHAR")
                    accel.fs |= AF_CHAR;
                else if (option.text == "SHIFT")
                    accel.fs |= AF_SHIFT;
                else if (option.text == "CONTROL")
                    accel.fs |= AF_CONTROL;
                else if (option.text == "ALT")
                    accel.fs |= AF_ALT;
                else
                    throw ParseError(option.line, "unknown accelerator option " + option.text);
            }
            // Has to wait until the options are read. A string key already has AF_CHAR; a numeric
            // one must say how it is to be taken, and CHAR satisfies this test as well as
            // VIRTUALKEY.
            if (!(accel.fs & (AF_CHAR | AF_VIRTUALKEY))) throw ParseError(line, "a number as key needs VIRTUALKEY");
            table.entries.push_back(accel);
        }
        Next();
        return table;
    }

    // The frame comes first and gives no class. Two ENDs close the construct: the inner one the
    // list of controls, the outer one the template.
    DialogTemplate ParseDialogTemplate() {
        DialogTemplate dialog;
        dialog.id = Id(Value());
        ExpectKeyword("BEGIN");
        ExpectKeyword("DIALOG");
        dialog.frame = ParseItemHead(false);
        ExpectKeyword("BEGIN");
        while (!AtKeyword("END")) {
            ExpectKeyword("CONTROL");
            dialog.controls.push_back(ParseItemHead(true));
        }
        Next();
        ExpectKeyword("END");
        return dialog;
    }

    // "text", id, x, y, cx, cy, [class,] style, then its attributes.
    DialogItem ParseItemHead(bool withClass) {
        DialogItem item;
        item.text = Expect(Kind::String, "the item's text").text;
        Comma();
        item.id = Id(Value());
        Comma();
        item.x = Coordinate(Value());
        Comma();
        item.y = Coordinate(Value());
        Comma();
        item.cx = Coordinate(Value());
        Comma();
        item.cy = Coordinate(Value());
        Comma();
        if (withClass) {
            const Token& name = Expect(Kind::Name, "a window class");
            // Classes are given by name only; the number stored here is what EncodeDialog writes
            // in place of a class name.
            std::optional<uint16_t> number = LookupClassNumber(name.text);
            if (!number) throw ParseError(name.line, "unknown window class " + name.text);
            item.classNumber = *number;
            Comma();
        } else {
            // Dereferenced without a test, so LookupClassNumber must go on knowing WC_FRAME.
            item.classNumber = *LookupClassNumber("WC_FRAME");
        }
        item.style = Long(Value());
        // Attributes may come in any order, and PRESPARAMS may repeat, keeping the script's order.
        // The first token that starts neither kind ends the item and is left for the caller.
        for (;;) {
            if (AtKeyword("PRESPARAMS")) {
                Next();
                PresParam param;
                param.id = Long(Value());
                Comma();
                if (Peek().kind == Kind::String) {
                    const std::string& text = Next().text;
                    param.value.assign(text.begin(), text.end());
                    // The terminating zero belongs to the value and counts in its size: "10.Helv"
                    // is stored as 8 bytes.
                    param.value.push_back(0);
                } else {
                    AppendLong(&param.value, Long(Value()));
                }
                item.presParams.push_back(std::move(param));
            } else if (AtKeyword("CTLDATA")) {
                int line = Next().line;
                // An emptiness test is enough, because each CTLDATA adds four bytes.
                if (!item.ctlData.empty()) throw ParseError(line, "control data given twice");
                ExpectKeyword("ULONG");
                AppendLong(&item.ctlData, Long(Value()));
            } else {
                return item;
            }
        }
    }

    // Not changed after construction, so the references that Peek, Next and Expect return stay
    // valid while parsing goes on.
    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

}  // namespace

// Tokenizes the whole text first, so a bad character near the end fails the script before any
// resource is added. Only ParseError becomes a false result; other exceptions, such as running out
// of memory, pass through. error is written only on failure.
bool ParseScript(const std::string& text, Script* script, std::string* error) {
    try {
        Parser parser(Tokenize(text));
        parser.ParseAll(script);
        return true;
    } catch (const ParseError& e) {
        *error = e.what();
        return false;
    }
}

}  // namespace rc
