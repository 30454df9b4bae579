#pragma once
// Display names and configuration tags of the start record's choices: back
// end (OZMSDK_HAL), quality level, multisampling and display mode. The tags
// are the words of "config.ini". Null for a value outside its table.

#include <cstdint>

const char* engine_str_hal(int32_t hal);
const char* engine_tag_hal(int32_t hal);
const char* engine_str_spec(int32_t spec);
const char* engine_tag_spec(int32_t spec);
const char* engine_str_msaa(int32_t msaa);
const char* engine_tag_msaa(int32_t msaa);
const char* engine_str_display(int32_t display);
const char* engine_tag_display(int32_t display);
