/*
 * Turns inic bytes into tokens, one per inic_lex call, over a stack of inputs: the text given to
 * the constructor sits at the bottom, with included files above it. When an included file runs
 * out, scanning resumes where the including text left off. The comment mode is shared across calls
 * and survives between them, and it is reset whenever an included file ends. A caller that
 * receives an include token hands the path to inic_include, which checks depth, cycles, file count
 * and byte budget before pushing the file. Tokens point into input bytes and names that the
 * scanner keeps alive.
 */
#include "foundation/inic/inic_scanner.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/os.h"
#include "foundation/path.h"

namespace {

// The underscore counts as a letter, so names may begin with it; is_absolute excludes it from
// drive letters.
bool is_letter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
// The carriage return is a blank, so a CRLF line end becomes a blank followed by a line feed.
bool is_blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_statement_end(uint8_t c) { return c == ';' || c == '\n'; }

// Only the text side is folded to lower case, so word must be given in lower case; "IF" matches
// "if". Lengths are compared first, so "iff" never matches.
bool same_word(const uint8_t* text, int32_t length, const char* word) {
    if (length != int32_t(std::strlen(word))) return false;
    for (int32_t i = 0; i < length; ++i) {
        uint8_t c = text[i];
        if (c >= 'A' && c <= 'Z') c = uint8_t(c - 'A' + 'a');
        if (c != uint8_t(word[i])) return false;
    }
    return true;
}

bool is_absolute(const char* path) {
    if (path[0] == '/' || path[0] == '\\') return true;
    return is_letter(uint8_t(path[0])) && path[0] != '_' && path[1] == ':';
}

// The same file reached along different relative routes ("a/../b.inic",
// "./b.inic") gets the same identity, so include cycles are seen. Routes
// this misses (links, case on Windows) still end at the depth limit.
std::string path_identity(const char* path) {
    std::string text(path);
    for (char& c : text)
        if (c == '\\') c = '/';
    // The root is kept literally: two bytes for "//", three for "C:/", two for "C:" and one for
    // "/".
    size_t root_length = 0;
    if (text.compare(0, 2, "//") == 0)
        root_length = 2;
    else if (text.size() >= 2 && text[1] == ':')
        root_length = text.size() >= 3 && text[2] == '/' ? 3 : 2;
    else if (!text.empty() && text[0] == '/')
        root_length = 1;
    std::vector<std::string> parts;
    size_t begin = root_length;
    // The bound includes size() so that the part after the last slash is handled. Empty parts from
    // doubled or trailing slashes are dropped.
    while (begin <= text.size()) {
        size_t end = text.find('/', begin);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(begin, end - begin);
        // ".." cancels the previous part unless there is none or it is itself ".."; for example
        // "a/../../b" becomes "../b".
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string identity = text.substr(0, root_length);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) identity += '/';
        identity += parts[i];
    }
    return identity;
}

}  // namespace

inic_scanner_c::inic_scanner_c(const char* name, const uint8_t* bytes, int32_t length, INIC_INCLUDES includes)
    : includes(includes) {
    // A negative length is scanned as empty. Only a named text gets an identity, so a nameless
    // root can never match an include.
    input_t root{keep_name(name), bytes, length < 0 ? 0 : length};
    if (name) root.identity = path_identity(name);
    inputs.push_back(root);
}

// Each name is copied into a heap string, so its c_str address stays fixed as the vector grows and
// token.file stays valid after its input is popped.
const char* inic_scanner_c::keep_name(const char* name) {
    if (!name) return nullptr;
    names.push_back(std::make_unique<std::string>(name));
    return names.back()->c_str();
}

// start is an offset into the topmost input, so a token must be built before that input is popped.
inic_token_t inic_scanner_c::token(INIC_TOKEN kind, int32_t start, int32_t length, int32_t line) const {
    const input_t& in = inputs.back();
    inic_token_t result;
    result.kind = kind;
    result.file = in.name;
    result.line = line;
    result.spelling = reinterpret_cast<const char*>(in.bytes + start);
    result.spelling_length = length;
    return result;
}

inic_token_t inic_scanner_c::refuse(const char* message, int32_t start, int32_t line) const {
    inic_token_t result = token(INIC_TOKEN_ERROR, start, 0, line);
    result.text = message;
    return result;
}

void inic_scanner_c::skip_comment() {
    input_t& in = input();
    const char* closing = mode == mode_e::block_comment ? "*/" : "\n";
    size_t closing_length = std::strlen(closing);
    for (; in.position < in.length; ++in.position) {
        uint8_t c = in.bytes[in.position];
        if (size_t(in.length - in.position) >= closing_length &&
            std::memcmp(in.bytes + in.position, closing, closing_length) == 0) {
            // A line comment leaves its line feed to end the statement.
            if (mode == mode_e::block_comment) in.position += int32_t(closing_length);
            mode = mode_e::normal;
            return;
        }
        if (c == '\n') ++in.line;
    }
}

inic_token_t inic_scanner_c::inic_lex() {
    // Each pass either returns a token or moves past something that yields none: blanks, a comment
    // opener, a stray quote or an unknown character.
    for (;;) {
        input_t& in = input();
        if (in.position >= in.length) {
            if (inputs.size() == 1) return token(INIC_TOKEN_END, in.length, 0, in.line);
            // A comment left open by an included file ends with it.
            inputs.pop_back();
            mode = mode_e::normal;
            continue;
        }
        // A line comment that reached its line feed returns it as a one-byte statement end. One
        // that reached the end of input falls through to the end-of-input check on the next pass.
        if (mode != mode_e::normal) {
            bool line_comment = mode == mode_e::line_comment;
            skip_comment();
            if (line_comment && mode == mode_e::normal) {
                // Only this one line feed: a blank line after a comment is a
                // statement end of its own.
                inic_token_t end = token(INIC_TOKEN_END_STATEMENT, in.position, 1, in.line);
                ++in.position;
                ++in.line;
                return end;
            }
            continue;
        }

        const uint8_t* text = in.bytes;
        int32_t start = in.position;
        int32_t line = in.line;
        uint8_t c = text[start];
        uint8_t next = start + 1 < in.length ? text[start + 1] : 0;

        // A run holds only blanks or only statement ends, never both. "\n\n\n" is one statement
        // end of length 3, while "\n\r\n" gives two, separated by a skipped blank.
        if (is_blank(c) || is_statement_end(c)) {
            bool ends = is_statement_end(c);
            int32_t end = start;
            while (end < in.length && (ends ? is_statement_end(text[end]) : is_blank(text[end]))) {
                if (text[end] == '\n') ++in.line;
                ++end;
            }
            if (end - start > inic_max_token_length)
                return refuse("more than 8191 blanks or line ends in a row", start, line);
            in.position = end;
            if (ends) return token(INIC_TOKEN_END_STATEMENT, start, end - start, line);
            continue;
        }
        // A sign starts a number only when a digit or dot follows it, so "-1" is one token while
        // "- 1" and "-x" produce an operator.
        if (is_digit(c) || c == '.' || ((c == '+' || c == '-') && (is_digit(next) || next == '.')))
            return scan_number(start);
        if (is_letter(c)) return scan_word(start);
        // scan_string signals a quote with no partner by returning an END-kind token; only the
        // quote itself is skipped.
        if (c == '"') {
            inic_token_t string = scan_string(start);
            if (string.kind != INIC_TOKEN_END) return string;
            ++in.position;  // an unterminated quote is dropped
            continue;
        }
        if (c == '/' && (next == '*' || next == '/')) {
            mode = next == '*' ? mode_e::block_comment : mode_e::line_comment;
            in.position += 2;
            continue;
        }
        // "#include" is matched without regard to case; a "#" without it falls to the default
        // branch and is dropped.
        if (c == '#' && in.length - start >= 8 && same_word(text + start + 1, 7, "include")) {
            in.position += 8;
            return token(INIC_TOKEN_INCLUDE, start, 8, line);
        }

        INIC_TOKEN single = INIC_TOKEN_END;
        INIC_OP op{};
        int32_t length = 1;
        switch (c) {
        case '{': single = INIC_TOKEN_OPEN_BRACE; break;
        case '}': single = INIC_TOKEN_CLOSE_BRACE; break;
        case '(': single = INIC_TOKEN_OPEN_PAREN; break;
        case ')': single = INIC_TOKEN_CLOSE_PAREN; break;
        case '[': single = INIC_TOKEN_OPEN_BRACKET; break;
        case ']': single = INIC_TOKEN_CLOSE_BRACKET; break;
        case ',': single = INIC_TOKEN_COMMA; break;
        case '$': single = INIC_TOKEN_DOLLAR; break;
        case '+': op = INIC_ADD; break;
        case '-': op = INIC_SUB; break;
        case '*': op = INIC_MUL; break;
        case '/': op = INIC_DIV; break;
        case '>': op = next == '=' ? INIC_GE : INIC_GT; break;
        case '<': op = next == '=' ? INIC_LE : INIC_LT; break;
        // A lone "=", "!", "&" or "|" leaves op zero, and the single byte is skipped without a
        // token.
        case '=': op = next == '=' ? INIC_EQ : INIC_OP{}; break;
        case '!': op = next == '=' ? INIC_NE : INIC_OP{}; break;
        case '&': op = next == '&' ? INIC_AND : INIC_OP{}; break;
        case '|': op = next == '|' ? INIC_OR : INIC_OP{}; break;
        default: break;
        }
        if (op == INIC_GE || op == INIC_LE || op == INIC_EQ || op == INIC_NE || op == INIC_AND || op == INIC_OR)
            length = 2;
        in.position += length;
        if (single != INIC_TOKEN_END) return token(single, start, 1, line);
        // A value-initialized INIC_OP is zero, which this test treats as no operator.
        if (op) {
            inic_token_t result = token(INIC_TOKEN_OPERATOR, start, length, line);
            result.op = op;
            return result;
        }
        // Anything else starts no token and is dropped.
    }
}

// Reads an optional sign, digits, and then, only after a dot, more digits and one exponent letter.
// In "1.5e3" the spelling is "1.5e", atof reads 1.5, and 3 comes next as an integer. "1e3" has no
// dot, so it gives the integer 1 followed by the name e3.
inic_token_t inic_scanner_c::scan_number(int32_t start) {
    input_t& in = input();
    const uint8_t* text = in.bytes;
    int32_t end = start;
    if (text[end] == '+' || text[end] == '-') ++end;
    while (end < in.length && is_digit(text[end])) ++end;
    bool is_float = end < in.length && text[end] == '.';
    if (is_float) {
        ++end;
        while (end < in.length && is_digit(text[end])) ++end;
        // The exponent letter belongs to the number, its digits do not.
        if (end < in.length && (text[end] == 'e' || text[end] == 'E')) ++end;
    }
    if (end - start > inic_max_token_length) return refuse("a number longer than 8191 characters", start, in.line);
    in.position = end;

    std::string spelling(reinterpret_cast<const char*>(text + start), size_t(end - start));
    inic_token_t result = token(is_float ? INIC_TOKEN_FLOAT : INIC_TOKEN_INT, start, end - start, in.line);
    if (is_float) {
        double value = std::atof(spelling.c_str());
        // Magnitudes beyond float range become signed infinity instead of being narrowed.
        result.float_value = std::fabs(value) <= FLT_MAX ? float(value) : value > 0 ? INFINITY : -INFINITY;
    } else {
        long long value = std::strtoll(spelling.c_str(), nullptr, 10);
        // Values are clamped to int32_t; 3000000000 becomes INT32_MAX.
        result.int_value = int32_t(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
    }
    return result;
}

inic_token_t inic_scanner_c::scan_word(int32_t start) {
    input_t& in = input();
    const uint8_t* text = in.bytes;
    int32_t end = start + 1;
    while (end < in.length && (is_letter(text[end]) || is_digit(text[end]))) ++end;
    int32_t length = end - start;
    // Names longer than 1023 bytes are refused, not truncated.
    if (length > inic_max_value_length) return refuse("a name longer than 1023 characters", start, in.line);
    in.position = end;

    // "if" and "else" in any letter case become keyword tokens and carry no text.
    if (same_word(text + start, length, "if")) return token(INIC_TOKEN_IF, start, length, in.line);
    if (same_word(text + start, length, "else")) return token(INIC_TOKEN_ELSE, start, length, in.line);
    inic_token_t result = token(INIC_TOKEN_NAME, start, length, in.line);
    result.text.assign(reinterpret_cast<const char*>(text + start), size_t(length));
    return result;
}

// END when the quote has no partner: then it starts no token.
inic_token_t inic_scanner_c::scan_string(int32_t start) {
    input_t& in = input();
    const uint8_t* text = in.bytes;
    // The search runs to the end of the input with no escapes, so the first following quote closes
    // the string, which may span line feeds; those are counted below.
    const void* closing = std::memchr(text + start + 1, '"', size_t(in.length - start - 1));
    if (!closing) return inic_token_t{};
    int32_t end = int32_t(static_cast<const uint8_t*>(closing) - text) + 1;
    // The length excludes the two quotes.
    int32_t length = end - start - 2;
    if (length > inic_max_value_length) return refuse("a string longer than 1023 characters", start, in.line);

    inic_token_t result = token(INIC_TOKEN_STRING, start, end - start, in.line);
    result.text.assign(reinterpret_cast<const char*>(text + start + 1), size_t(length));
    for (int32_t i = start; i < end; ++i)
        if (text[i] == '\n') ++in.line;
    in.position = end;
    return result;
}

INIC_INCLUDE inic_scanner_c::inic_include(const char* path, str_c& problem) {
    if (includes == INIC_INCLUDES_REFUSE) {
        problem.set("this text may not include other files");
        return INIC_INCLUDE_REFUSED;
    }
    // inputs counts the root, so up to 16 includes may nest below it and the 17th is refused.
    if (int32_t(inputs.size()) > inic_max_include_depth) {
        problem.set("includes nest deeper than 16 files");
        return INIC_INCLUDE_REFUSED;
    }
    const char* including = inputs.back().name;
    str_c resolved;
    // A relative path is joined to the including file's folder. Under a nameless root, or for an
    // absolute path, it is used as written.
    if (including && !is_absolute(path))
        resolved.printf("%s%s", path_get_directory(including).c_str(), path);
    else
        resolved.set(path);

    std::string identity = path_identity(resolved.c_str());
    // Only files still being read are compared, so a file included twice in sequence is allowed;
    // repeats are bounded by the file and byte budgets instead.
    for (const input_t& in : inputs) {
        if (!in.identity.empty() && in.identity == identity) {
            if (&in == &inputs.back())
                problem.printf("\"%s\" includes itself", path);
            else
                problem.printf("include cycle: \"%s\" is already being read", path);
            return INIC_INCLUDE_REFUSED;
        }
    }

    const int64_t size = os_regular_file_size(resolved.c_str());
    // Files that cannot be sized skip the count check and fall through to the missing case below.
    if (size >= 0 && included_files == inic_max_included_files) {
        problem.printf("more than %d included files", inic_max_included_files);
        return INIC_INCLUDE_REFUSED;
    }
    // Subtracting from the budget instead of adding to the running total keeps the comparison from
    // overflowing; a negative size never exceeds it.
    if (size > inic_max_included_bytes - included_bytes) {
        problem.printf("more than %lld bytes of included text", static_cast<long long>(inic_max_included_bytes));
        return INIC_INCLUDE_REFUSED;
    }
    auto file = std::make_unique<vfile_c>();
    // A missing or unreadable file is not fatal: the result lets the directive be ignored, as the
    // missing-file test expects.
    if (size < 0 || !file->load(resolved.c_str(), 0)) {
        problem.printf("cannot read included file \"%s\"", resolved.c_str());
        return INIC_INCLUDE_MISSING;
    }
    ++included_files;
    included_bytes += file->get_size();
    input_t included{keep_name(resolved.c_str()), file->get_buf(), file->get_size()};
    included.identity = identity;
    files.push_back(std::move(file));
    inputs.push_back(included);
    return INIC_INCLUDE_READ;
}
