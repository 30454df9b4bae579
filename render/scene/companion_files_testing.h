#pragma once
// Test support: scene texts and companion files as they were before a save
// tied them together with a stamp, to compare two saves' contents or to
// make the files exporters write.

#include <string>

#include "render/scene/companion_files.h"

// The stamp at the end of a companion file's bytes; empty when none.
inline std::string companion_stamp_of(const std::string& bytes) {
    const size_t tag = sizeof companion_stamp_tag - 1, trailer = tag + size_t(companion_stamp_digits);
    if (bytes.size() < trailer || bytes.compare(bytes.size() - trailer, tag, companion_stamp_tag) != 0) return {};
    return bytes.substr(bytes.size() - size_t(companion_stamp_digits));
}

// The file's records alone.
inline std::string without_companion_stamp(const std::string& bytes) {
    const std::string stamp = companion_stamp_of(bytes);
    return stamp.empty() ? bytes : bytes.substr(0, bytes.size() - (sizeof companion_stamp_tag - 1) - stamp.size());
}

// The stamp a scene text names; empty when none.
inline std::string text_stamp_of(const std::string& text) {
    const std::string key = "\ncompanions \"";
    const size_t at = text.find(key);
    return at == std::string::npos ? std::string() : text.substr(at + key.size(), size_t(companion_stamp_digits));
}

// The text without its line naming the stamp and the empty line after it.
inline std::string without_text_stamp(const std::string& text) {
    if (text_stamp_of(text).empty()) return text;
    const size_t at = text.find("\ncompanions \"") + 1;
    const size_t line_end = text.find('\n', at) + 1;
    return text.substr(0, at) + text.substr(text.find('\n', line_end) + 1);
}
