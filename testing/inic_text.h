#pragma once
// Test support: the root group of an inic text held in memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/inic/inic_group.h"
#include "foundation/inic/inic_parser.h"

// Fails the test when the text does not parse.
class parsed_text_c {
public:
    explicit parsed_text_c(const std::string& text) {
        const int result =
            inic_parse(&root, nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), nullptr);
        EXPECT_EQ(result, 0) << text;
    }
    inic_group_c root;
};
