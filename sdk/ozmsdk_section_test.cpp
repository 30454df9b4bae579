// A client section seen from the engine's side: what the forwarder hands to
// the client's overrides.
#include "ozmsdk_section.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/wrapped_os_section.h"

namespace {

struct key_section_t : ozmsdk_os_section_c {
    key_section_t() : ozmsdk_os_section_c("keys") {}
    void process_key(char code, bool pressed) override {
        // The char goes through unsigned char before int, so each code is recorded as a value from
        // 0 to 255 rather than a negative number.
        codes += std::to_string(int(static_cast<unsigned char>(code)));
        codes += pressed ? "+ " : "- ";
    }
    void process_joystick(int index) override {
        codes += 'j';
        codes += std::to_string(index);
        codes += ' ';
    }
    std::string codes;
};

TEST(SdkSection, KeysReachTheClientAsTheLow8BitsOfTheScanCode) {
    key_section_t section;
    // get_internal() gives the wrapped side the constructor made, and calling it here plays the
    // engine's part.
    auto* side = static_cast<wrapped_os_section_c*>(section.get_internal());
    // 0x1AB is 427, and only its low byte 0xAB reaches the override, which records it as 171.
    side->process_key(0x1AB, true);
    side->process_key(30, true);
    side->process_joystick(3);
    side->render_frame();  // the client's empty default
    EXPECT_EQ(section.codes, "171+ 30+ j3 ");
}

TEST(SdkSection, NamesAreCopiedAndCutTo255Characters) {
    const std::string long_name(300, 'n');
    ozmsdk_os_section_c section(long_name.c_str());
    // The 300 'n's come back as the first 255.
    EXPECT_EQ(std::string(section.name()), long_name.substr(0, 255));
    EXPECT_EQ(section.engine(), nullptr);
    // A null name is accepted and read back as an empty string.
    ozmsdk_os_section_c unnamed(nullptr);
    EXPECT_STREQ(unnamed.name(), "");
}

}  // namespace
