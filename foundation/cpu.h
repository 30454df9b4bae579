#pragma once
// Processor identification and the logical processor count that sizes the
// thread pools. Both are written once at start-up and only read afterwards.

#include <cstdint>

class trace_c;

struct cpu_info_t {
    char vendor[13];  // leaf 0, registers EBX, EDX, ECX
    char brand[49];   // extended leaves 0x80000002..4; empty when not offered
    bool has_cmov;
    bool has_mmx;
    bool has_sse;
    bool has_sse2;
    int32_t family;
    bool has_3dnow;
    bool has_3dnow_ext;
    bool has_amd_mmx_ext;
};

// Fills the description returned by cpu_info.
void cpu_identify();
const cpu_info_t& cpu_info();

// Counts the logical processors, stores the count and reports it as
// "Machine capabilities:" lines to the logger.
void detect_logical_processors(trace_c* logger);
// 1 before detection, then the detected count (0 when detection failed).
int32_t logical_processor_count();
