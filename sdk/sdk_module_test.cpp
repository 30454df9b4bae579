#include "sdk/sdk_module.h"

#include <gtest/gtest.h>

#include "foundation/cpu.h"
#include "ozmsdk_wrapper.h"

namespace {

TEST(SdkModule, AttachKeepsTheFirstModuleAndCountsTheProcessors) {
    const HINSTANCE first = GetModuleHandleA(nullptr);
    sdk_attach(first);
    sdk_attach(reinterpret_cast<HINSTANCE>(0x1000));
    EXPECT_EQ(sdk_instance(), first);
    EXPECT_GE(logical_processor_count(), 1);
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
