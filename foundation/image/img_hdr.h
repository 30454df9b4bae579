#pragma once
// Radiance RGBE pictures (.hdr): RGB32F images written with run-length coded
// rows, read flat or run-length coded, top row first.

#include <cstddef>
#include <cstdint>

#include "foundation/image/img_codec.h"

class img_c;

bool img_hdr_write(const img_c& image, const char* path, const img_log_t& log);
// Fills image (RGB32F) only on success.
bool img_hdr_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log);
