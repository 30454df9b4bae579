#include "sdk/sdk_module.h"

#include <gtest/gtest.h>

#include "foundation/cpu.h"
#include "render/editors/material_preview_threads.h"
#include "ozmsdk_wrapper.h"

namespace {

// The previews take the machine's count as the system itself reports it.
TEST(SdkModule, AttachKeepsTheFirstModuleAndSetsThePreviewThreads) {
    const HINSTANCE first = GetModuleHandleA(nullptr);
    set_material_preview_threads(1);
    sdk_attach(first);
    sdk_attach(reinterpret_cast<HINSTANCE>(0x1000));
    EXPECT_EQ(sdk_instance(), first);
    const int32_t machine = int32_t(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
    ASSERT_GT(machine, 0);
    EXPECT_EQ(material_preview_threads(), machine);
    EXPECT_EQ(logical_processor_count(), machine);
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
    copy = empty;
    EXPECT_EQ(copy.get_internal(), nullptr);
}

}  // namespace
