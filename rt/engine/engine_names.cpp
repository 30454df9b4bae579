/*
 * Maps each start-record choice to a display name and a configuration tag by indexing small string
 * tables with its value. Every lookup goes through pick, which checks the value against the
 * table's own length, so a negative or too-large value yields null rather than reading past the
 * array.
 */
#include "rt/engine/engine_names.h"

#include <cstddef>

namespace {

// n is deduced from the array, so a table's valid range grows with its entries. For example, value
// 4 in the five-entry hal_tags picks "RTRT".
template <size_t n>
const char* pick(const char* const (&table)[n], int32_t value) {
    return value >= 0 && size_t(value) < n ? table[value] : nullptr;
}

const char* const hal_names[] = {"Autodetect", "DirectX 9c (Windows only)", "DirectX 10 (Windows only)", "OpenGL",
                                 "RT RayTracer"};
const char* const hal_tags[] = {"Autodetect", "DX9c", "DX10", "OpenGL", "RTRT"};
const char* const spec_names[] = {"Autodetect", "Low", "Medium", "High", "Very High"};
const char* const spec_tags[] = {"Autodetect", "LowSpec", "MedSpec", "HighSpec", "VeryHighSpec"};
const char* const msaa_names[] = {"None", "MSAA 2x", "MSAA 4x", "MSAA 6x", "MSAA 8x"};
const char* const msaa_tags[] = {"None", "MSAA2x", "MSAA4x", "MSAA6x", "MSAA8x"};
const char* const display_names[] = {"VGA", "Passive stereo", "Active stereo"};
const char* const display_tags[] = {"VGA", "PST", "AST"};

}  // namespace

const char* engine_str_hal(int32_t hal) { return pick(hal_names, hal); }
const char* engine_tag_hal(int32_t hal) { return pick(hal_tags, hal); }
const char* engine_str_spec(int32_t spec) { return pick(spec_names, spec); }
const char* engine_tag_spec(int32_t spec) { return pick(spec_tags, spec); }
const char* engine_str_msaa(int32_t msaa) { return pick(msaa_names, msaa); }
const char* engine_tag_msaa(int32_t msaa) { return pick(msaa_tags, msaa); }
const char* engine_str_display(int32_t display) { return pick(display_names, display); }
const char* engine_tag_display(int32_t display) { return pick(display_tags, display); }
