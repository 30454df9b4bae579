/*
 * Checks the section manager through sections that append their loads, unloads and deletion to one
 * shared string, so each test compares the exact order of calls: by index, by name with case
 * ignored, repeated or unmatched activations, a duplicate or null add, and the deletion of each
 * section once.
 */
#include "rt/engine/os_section.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records its loads and unloads into a shared text, and its deletion.
struct section_t : os_section_c {
    // calls is held by reference, so each test declares it before the manager that will delete the
    // sections.
    section_t(std::string& calls, const char* tag) : calls(calls), tag(tag) {}
    ~section_t() override { calls += std::string("~") + tag + " "; }
    void load() override { calls += std::string("load ") + tag + " "; }
    void unload() override { calls += std::string("unload ") + tag + " "; }
    std::string& calls;
    const char* tag;
};

TEST(Sections, ActivationUnloadsTheOldAndLoadsTheNewUnlessAlreadyCurrent) {
    std::string calls;
    {
        os_c os;
        auto* menu = new section_t(calls, "a");
        EXPECT_EQ(os.add_section("Menu", nullptr, menu), 0);
        EXPECT_EQ(os.add_section("Level", nullptr, new section_t(calls, "b")), 1);
        EXPECT_EQ(menu->os, &os);
        EXPECT_EQ(menu->name, "Menu");
        EXPECT_EQ(os.current, -1);
        EXPECT_EQ(os.current_section(), nullptr);

        os.activate(0);
        os.activate(0);  // already current: nothing
        os.activate(1);
        os.activate(7);  // none there: none current
        EXPECT_EQ(os.current, -1);
        EXPECT_EQ(os.current_section(), nullptr);
        os.activate(-1);
        EXPECT_EQ(calls, "load a unload a load b unload b ");
        calls.clear();
    }
    // The destructor deletes in order of addition; calls was cleared, so only deletions remain.
    EXPECT_EQ(calls, "~a ~b ");
}

TEST(Sections, NamesMatchWithoutCaseAndTheFirstOfTwoEqualNamesWins) {
    std::string calls;
    os_c os;
    os.add_section("Level", nullptr, new section_t(calls, "a"));
    os.add_section("level", nullptr, new section_t(calls, "b"));
    os.add_section("Menu", nullptr, new section_t(calls, "c"));
    os.set_section("MENU");
    EXPECT_EQ(os.current, 2);
    // LEVEL matches both a and b; a, added first, becomes index 0.
    os.set_section("LEVEL");
    EXPECT_EQ(os.current, 0);
    // Already current: neither unload nor load is recorded.
    os.set_section("level");
    EXPECT_EQ(os.current, 0);
    os.set_section("Editor");  // no such name: none current
    EXPECT_EQ(os.current, -1);
    EXPECT_EQ(calls, "load c unload c load a unload a ");
}

TEST(Sections, TheSameSectionIsAddedOnce) {
    std::string calls;
    {
        os_c os;
        auto* section = new section_t(calls, "a");
        EXPECT_EQ(os.add_section("One", nullptr, section), 0);
        EXPECT_EQ(os.add_section("Two", nullptr, section), -1);
        EXPECT_EQ(os.add_section("Null", nullptr, nullptr), -1);
        EXPECT_EQ(os.sections.size(), 1u);
        EXPECT_EQ(section->name, "One");
    }
    EXPECT_EQ(calls, "~a ");  // deleted once
}

}  // namespace
