#pragma once
// Splits inic text into tokens, one per call, and follows #include
// directives by scanning the named file before the rest of the including
// text. Each scanner is private to one parse.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/inic/inic_includes.h"
#include "foundation/inic/inic_node.h"
#include "foundation/vfile.h"

enum INIC_TOKEN : int32_t {
    INIC_TOKEN_END,            // no more input
    INIC_TOKEN_ERROR,          // input refused; text holds why
    INIC_TOKEN_OPEN_BRACE,     // {
    INIC_TOKEN_CLOSE_BRACE,    // }
    INIC_TOKEN_OPEN_PAREN,     // (
    INIC_TOKEN_CLOSE_PAREN,    // )
    INIC_TOKEN_OPEN_BRACKET,   // [
    INIC_TOKEN_CLOSE_BRACKET,  // ]
    INIC_TOKEN_COMMA,
    INIC_TOKEN_DOLLAR,
    INIC_TOKEN_END_STATEMENT,  // a run of ";" and line feeds
    INIC_TOKEN_OPERATOR,       // op holds which
    INIC_TOKEN_IF,
    INIC_TOKEN_ELSE,
    INIC_TOKEN_INCLUDE,
    INIC_TOKEN_INT,
    INIC_TOKEN_FLOAT,
    INIC_TOKEN_NAME,
    INIC_TOKEN_STRING,
};

struct inic_token_t {
    INIC_TOKEN kind = INIC_TOKEN_END;
    INIC_OP op{};
    int32_t int_value = 0;
    float float_value = 0;
    std::string text;  // a name's or string's value, an error's message
    // Where the token stands, for messages; valid while its scanner lives.
    const char* file = nullptr;  // null for unnamed memory text
    int32_t line = 0;
    const char* spelling = nullptr;
    int32_t spelling_length = 0;
};

// The longest name or string, and the longest token (a run of blanks or
// line ends included), that texts of the system may hold; longer input is
// refused rather than cut.
constexpr int32_t inic_max_value_length = 1023;
constexpr int32_t inic_max_token_length = 8191;
// Includes nest at most this deep below the text being parsed, and one
// parse reads at most this many included files and bytes of included text,
// so that files including each other several times cannot multiply the work.
constexpr int32_t inic_max_include_depth = 16;
constexpr int32_t inic_max_included_files = 256;
constexpr int64_t inic_max_included_bytes = int64_t{16} << 20;

enum INIC_INCLUDE : int32_t {
    INIC_INCLUDE_READ,     // scanning continues in the named file
    INIC_INCLUDE_MISSING,  // no readable file: the directive is ignored
    INIC_INCLUDE_REFUSED,  // a cycle, too deep or too much: the parse must stop
};

class inic_scanner_c {
public:
    // Scans length bytes that stay owned by the caller and outlive the
    // scanner. name is the text's path (null for a nameless memory text);
    // relative includes are found beside it. With INIC_INCLUDES_REFUSE
    // every include directive is refused.
    inic_scanner_c(const char* name, const uint8_t* bytes, int32_t length,
                   INIC_INCLUDES includes = INIC_INCLUDES_FOLLOW);
    inic_scanner_c(const inic_scanner_c&) = delete;
    inic_scanner_c& operator=(const inic_scanner_c&) = delete;

    inic_token_t inic_lex();
    // Continues scanning in the file at path, resolved against the folder of
    // the text being scanned; problem receives the reason when the result is
    // not INIC_INCLUDE_READ.
    INIC_INCLUDE inic_include(const char* path, str_c& problem);

private:
    enum class mode_e { normal, block_comment, line_comment };

    struct input_t {
        const char* name;  // into names
        const uint8_t* bytes;
        int32_t length;
        int32_t position = 0;
        int32_t line = 1;
        std::string identity = {};  // empty for a nameless text
    };

    input_t& input() { return inputs.back(); }
    const char* keep_name(const char* name);
    inic_token_t token(INIC_TOKEN kind, int32_t start, int32_t length, int32_t line) const;
    inic_token_t refuse(const char* message, int32_t start, int32_t line) const;
    inic_token_t scan_number(int32_t start);
    inic_token_t scan_word(int32_t start);
    inic_token_t scan_string(int32_t start);
    void skip_comment();

    std::vector<input_t> inputs;  // the including texts below the current one
    // Included files and every name stay alive with the scanner, so tokens
    // may point into them after their text has ended.
    std::vector<std::unique_ptr<vfile_c>> files;
    std::vector<std::unique_ptr<std::string>> names;
    mode_e mode = mode_e::normal;
    INIC_INCLUDES includes;
    int32_t included_files = 0;
    int64_t included_bytes = 0;
};
