/*
 * Reads the processor's identity through CPUID into a file-level record and keeps the logical
 * processor count reported by the OS; both are plain globals written by cpu_identify and
 * detect_logical_processors and read back by the accessors, with no locking around either.
 */
#include "foundation/cpu.h"

#include "foundation/os.h"
#include "foundation/trace.h"

#include <cpuid.h>

#include <cstring>

namespace {

cpu_info_t info;
int32_t logical_processors = 1;

// CPUID texts are the registers' bytes laid end to end.
template <size_t N>
void copy_registers(char* out, const uint32_t (&registers)[N]) {
    std::memcpy(out, registers, sizeof registers);
}

void strip_leading_blanks(char* text) {
    size_t blanks = std::strspn(text, " ");
    std::memmove(text, text + blanks, std::strlen(text + blanks) + 1);
}

bool bit(uint32_t value, int index) { return (value >> index) & 1; }

}  // namespace

void cpu_identify() {
    info = {};
    uint32_t a, b, c, d;
    __cpuid(0, a, b, c, d);
    uint32_t highest = a;
    // Twelve bytes land in vendor[13]; the zeroing above supplies the terminator.
    copy_registers(info.vendor, {b, d, c});
    if (highest != 0) {
        __cpuid(1, a, b, c, d);
        info.family = int32_t((a >> 8) & 0xF);
        info.has_cmov = bit(d, 15);
        info.has_mmx = bit(d, 23);
        info.has_sse = bit(d, 25);
        info.has_sse2 = bit(d, 26);
    }
    __cpuid(0x80000000, a, b, c, d);
    uint32_t highest_extended = a;
    if (highest_extended > 0x80000000) {
        __cpuid(0x80000001, a, b, c, d);
        info.has_3dnow = bit(d, 31);
        info.has_3dnow_ext = bit(d, 30);
        info.has_amd_mmx_ext = bit(d, 22);
    }
    for (uint32_t leaf = 0x80000002; leaf <= 0x80000004; ++leaf) {
        // A brand leaf is read only when the highest extended leaf reaches it, so the brand stays
        // empty or partial otherwise, still ended by the zeroed last byte.
        if (highest_extended <= leaf - 1) break;
        __cpuid(leaf, a, b, c, d);
        copy_registers(info.brand + 16 * (leaf - 0x80000002), {a, b, c, d});
    }
    strip_leading_blanks(info.vendor);
    strip_leading_blanks(info.brand);
}

const cpu_info_t& cpu_info() { return info; }

void detect_logical_processors(trace_c* logger) {
    logger->printf("Machine capabilities:");
    logger->printf(" ");
    logical_processors = os_logical_processors();
    // A count of 0 or less is stored as it is, so logical_processor_count returns it after the
    // warning.
    if (logical_processors > 0)
        logger->printf(" - %d Logical processor(s)", logical_processors);
    else
        logger->warning("Could not detect CPU type");
}

int32_t logical_processor_count() { return logical_processors; }
