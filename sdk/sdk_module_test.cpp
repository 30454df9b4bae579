/*
 * Checks sdk_attach and the base handle class: a second attach must not replace the first module,
 * the detected processor count and the preview threads must both equal the processors in the
 * process affinity mask, and handle copies must share their object.
 */
#include "sdk/sdk_module.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "foundation/cpu.h"
#include "render/editors/material_preview_threads.h"
#include "ozmsdk_wrapper.h"

namespace {

// The previews take the count of the processors this process may run on,
// as the system itself reports it.
TEST(SdkModule, AttachKeepsTheFirstModuleAndSetsThePreviewThreads) {
    const HINSTANCE first = GetModuleHandleA(nullptr);
    // Starting at 1 lets the check below show that sdk_attach set the value, on any machine with
    // more than one processor.
    set_material_preview_threads(1);
    sdk_attach(first);
    sdk_attach(reinterpret_cast<HINSTANCE>(0x1000));
    EXPECT_EQ(sdk_instance(), first);
    DWORD_PTR allowed = 0;
    DWORD_PTR system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &allowed, &system));
    // Counts the set bits: a mask of 0b1111 gives 4.
    const int32_t processors = int32_t(std::popcount(uint64_t(allowed)));
    ASSERT_GT(processors, 0);
    EXPECT_EQ(material_preview_threads(), processors);
    EXPECT_EQ(logical_processor_count(), processors);
}

TEST(SdkWrapper, ANewHandleHoldsNothingAndCopiesShareTheObject) {
    struct holding_t : ozmsdk_wrapper_c {
        explicit holding_t(void* object) { internal = object; }
    };
    ozmsdk_wrapper_c empty;
    EXPECT_EQ(empty.get_internal(), nullptr);
    int object = 0;
    holding_t holder(&object);
    ozmsdk_wrapper_c copy(holder);
    EXPECT_EQ(copy.get_internal(), &object);
    // Assignment overwrites the pointer, so copy now holds null like empty.
    copy = empty;
    EXPECT_EQ(copy.get_internal(), nullptr);
}

}  // namespace
