/*
 * Checks stamps, builds a companion file's plain and staged names, tells staged names as a save
 * makes them from others, and writes and reads the trailer (tag, then stamp digits) that ends a
 * stamped file. New stamps and the staged-name check both go through made_stamp, so a name is
 * accepted only in the form a save produces. read_companion_stamp finds the trailer from the
 * file's end and puts the file back at its start, so a reader takes records from offset 0 up to
 * records_end.
 */
#include "render/scene/companion_files.h"

#include <cctype>
#include <cstring>

#include "foundation/own_files.h"

namespace {

// The tag's terminating null is not written: with the header's constants the trailer is 8 tag
// bytes plus 16 digits, 24 bytes.
constexpr size_t tag_size = sizeof companion_stamp_tag - 1;
constexpr size_t trailer_size = size_t(companion_stamp_bytes);

// A stamp as a save makes it: in lowercase.
const own_name_c made_stamp("", companion_stamp_digits, "");

}  // namespace

bool is_companion_stamp(const char* text, size_t length) {
    // Any hex case passes here, unlike is_staged_companion_name, which takes only the lowercase
    // form a save makes.
    if (length != size_t(companion_stamp_digits)) return false;
    for (size_t i = 0; i < length; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// %02d pads to at least two digits: number 7 gives "<prefix>07.bin", 123 gives "<prefix>123.bin".
str_c companion_file_path(const char* prefix, int32_t number) { return str_c("%s%02d.bin", prefix, int(number)); }

str_c staged_companion_path(const char* path, const char* stamp) { return str_c("%s.~%s", path, stamp); }

bool is_staged_companion_name(const char* name, str_c& stamp) {
    // frame_F..._N....bin.~ and the stamp, exactly as a save names them: a
    // frame's number past 999 and a file's past 99 take more digits, never
    // a leading zero more than the width asks, and stamps are made in
    // lowercase.
    const auto number = [&name](int width) {
        // Both lambdas advance name past what they accept, so the chain below must run in order.
        const char* start = name;
        while (std::isdigit(static_cast<unsigned char>(*name))) ++name;
        const auto digits = size_t(name - start);
        // Runs over 9 digits are refused outright; fewer than the width never match a save's
        // padding.
        if (digits < size_t(width) || digits > 9) return false;
        // A run longer than the width must not start with '0': at width 3, "1000" passes while
        // "0000" and "01000" fail.
        return digits == size_t(width) || *start != '0';
    };
    const auto text = [&name](const char* expected) {
        const size_t length = std::strlen(expected);
        if (std::strncmp(name, expected, length) != 0) return false;
        name += length;
        return true;
    };
    if (!(text("frame_") && number(3) && text("_") && number(2) && text(".bin.~"))) return false;
    // name now points just past ".bin.~"; what follows must be a whole stamp as made_stamp makes
    // them.
    if (!made_stamp.is(name)) return false;
    stamp.set(name);
    return true;
}

str_c named_stamp(const char* stamp) { return *stamp ? str_c("stamp %s", stamp) : str_c("no stamp"); }

str_c new_companion_stamp() { return str_c("%s", made_stamp.fresh().c_str()); }

bool write_companion_stamp(std::FILE* file, const char* stamp) {
    // A stamp of the wrong length writes nothing and fails, so no trailer a reader would reject is
    // produced.
    return std::strlen(stamp) == size_t(companion_stamp_digits) &&
           std::fwrite(companion_stamp_tag, tag_size, 1, file) == 1 &&
           std::fwrite(stamp, size_t(companion_stamp_digits), 1, file) == 1;
}

bool read_companion_stamp(std::FILE* file, str_c& stamp, int64_t& records_end) {
    stamp.clear();
    records_end = 0;
    if (fseeko64(file, 0, SEEK_END) != 0) return false;
    const int64_t size = ftello64(file);
    if (size < 0) return false;
    // Without a trailer the records run to the file's end.
    records_end = size;
    char trailer[trailer_size];
    if (size >= int64_t(trailer_size) && fseeko64(file, size - int64_t(trailer_size), SEEK_SET) == 0 &&
        std::fread(trailer, trailer_size, 1, file) == 1 && std::memcmp(trailer, companion_stamp_tag, tag_size) == 0 &&
        is_companion_stamp(trailer + tag_size, size_t(companion_stamp_digits))) {
        // The trailer has no terminating null, so exactly the digit count is copied.
        stamp.printf("%.*s", companion_stamp_digits, trailer + tag_size);
        records_end = size - int64_t(trailer_size);
    }
    // A file shorter than the trailer or without a valid one still returns true, with an empty
    // stamp.
    return fseeko64(file, 0, SEEK_SET) == 0;
}
