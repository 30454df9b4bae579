/*
 * Exercises the toolkit's drag and drop from end to end. It covers the byte layout and bounds
 * checks of drag blocks, and the COM objects' interface answers, reference counts and enumeration.
 * It also covers the drop source's button rules, the drop target's token and length checks, and
 * registration through activate_dnd. Finally it runs a real drag loop and reads a block offered
 * through the OLE clipboard by a second copy of this test program. Each test runs between
 * OleInitialize and OleUninitialize, and dnd_target adds a shown target window at a known screen
 * place plus a source window that the blocks name.
 */
#include <windows.h>

#include <ole2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "testing/child_process.h"
#include "testing/hang_guard.h"
#include "ui/data_object.h"
#include "ui/drag_block.h"
#include "ui/drop_source.h"
#include "ui/drop_target.h"
#include "ui/enum_format.h"
#include "ui/wnd.h"
#include "ui/wnd_testing.h"

namespace {

// Records what reaches on_drop.
class drop_wnd_c : public win32_wnd_c {
public:
    // The bytes are copied because data points into the drop's locked block.
    void on_drop(HWND source, int32_t kind, void* data, int32_t size, POINT position) override {
        drops++;
        from = source;
        got_kind = kind;
        bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        at = position;
    }
    int drops = 0;
    HWND from = nullptr;
    int32_t got_kind = 0;
    std::vector<uint8_t> bytes;
    POINT at{};
};

class dnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};

// Eight different bytes, so a copy at the wrong offset or of the wrong length fails the
// comparisons.
const uint64_t item_value = 0x1122334455667788ull;

std::vector<uint8_t> block_bytes(HGLOBAL memory) {
    auto* p = static_cast<uint8_t*>(GlobalLock(memory));
    // The vector takes the whole allocation as GlobalSize reports it, so a test can check the
    // block's full size.
    std::vector<uint8_t> out(p, p + GlobalSize(memory));
    GlobalUnlock(memory);
    return out;
}

int32_t int_at(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A data object as begin_drag makes it, counted once.
win32_data_object_c* make_data_object(HWND source, int32_t kind, const void* item, int32_t size) {
    auto* data = new win32_data_object_c;
    // The constructor leaves the count at 0; this AddRef is the reference whose Release later
    // brings it back to 0.
    data->AddRef();
    data->formats.push_back(win32_drag_format());
    data->block = win32_make_drag_block(source, kind, item, size);
    return data;
}

// A data object whose block names the window with the given token, as
// another program would write it.
win32_data_object_c* forged_data_object(HWND named, uint64_t token) {
    win32_data_object_c* data = make_data_object(named, 90, &item_value, 8);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(data->block));
    // Only the token at offset 4 is replaced; the handle, kind, size and item stay as a real drag
    // of this process writes them.
    std::memcpy(bytes + WIN32_DRAG_TOKEN_AT, &token, sizeof token);
    GlobalUnlock(data->block);
    return data;
}

TEST_F(dnd, an_8_byte_item_makes_a_45_byte_block) {
    // A made-up handle with bits in both 32-bit halves; it is only stored and compared, never used
    // as a window.
    HWND source = reinterpret_cast<HWND>(uintptr_t(0x0000123400005678ull));
    HGLOBAL memory = win32_make_drag_block(source, 165, &item_value, 8);
    ASSERT_NE(memory, nullptr);
    std::vector<uint8_t> b = block_bytes(memory);
    GlobalFree(memory);
    ASSERT_EQ(b.size(), 45u);
    EXPECT_EQ(int_at(b, 0), 20);
    uint64_t token;
    std::memcpy(&token, b.data() + 4, 8);
    EXPECT_EQ(token, win32_drag_token());
    EXPECT_NE(token, 0u);
    // The rest of the DROPFILES-shaped header stays as the zeroed allocation left it.
    for (size_t i = 12; i < 20; i++) EXPECT_EQ(b[i], 0) << i;
    uint64_t handle;
    std::memcpy(&handle, b.data() + 20, 8);
    EXPECT_EQ(handle, 0x0000123400005678ull);
    EXPECT_EQ(int_at(b, 28), 165);
    EXPECT_EQ(int_at(b, 32), 8);
    uint64_t item;
    std::memcpy(&item, b.data() + 36, 8);
    EXPECT_EQ(item, item_value);
    // The extra byte past the 8-byte item stays zero.
    EXPECT_EQ(b[44], 0);
}

TEST_F(dnd, a_block_is_read_only_when_it_holds_what_it_announces) {
    HGLOBAL memory = win32_make_drag_block(nullptr, 90, &item_value, 8);
    void* block = GlobalLock(memory);
    struct case_t {
        size_t length;
        bool read;
    } cases[] = {{0, false}, {35, false}, {36, false}, {43, false}, {44, true}, {45, true}};
    for (const case_t& c : cases) {
        win32_drag_item_t item{};
        EXPECT_EQ(win32_read_drag_block(block, c.length, item), c.read) << c.length;
        if (c.read) {
            EXPECT_TRUE(win32_is_own_drag(item));
            EXPECT_EQ(item.kind, 90);
            EXPECT_EQ(item.size, 8);
            EXPECT_EQ(std::memcmp(item.data, &item_value, 8), 0);
        }
    }
    int32_t negative = -1;
    // A size of -1 at offset 32 is refused even though 45 bytes would hold the header.
    std::memcpy(static_cast<uint8_t*>(block) + 32, &negative, 4);
    win32_drag_item_t item{};
    EXPECT_FALSE(win32_read_drag_block(block, 45, item));
    GlobalUnlock(memory);
    GlobalFree(memory);
}

TEST_F(dnd, data_object_hands_out_copies_only_on_exactly_hglobal) {
    win32_data_object_c* data = make_data_object(nullptr, 90, &item_value, 8);
    struct case_t {
        CLIPFORMAT format;
        DWORD tymed;
        HRESULT result;
    } cases[] = {
        {WIN32_DRAG_FORMAT, TYMED_HGLOBAL, S_OK},
        {WIN32_DRAG_FORMAT, TYMED_HGLOBAL | TYMED_ISTREAM, E_NOTIMPL},
        {WIN32_DRAG_FORMAT, TYMED_ISTREAM, E_NOTIMPL},
        {CF_TEXT, TYMED_HGLOBAL, E_NOTIMPL},
    };
    for (const case_t& c : cases) {
        FORMATETC format{c.format, nullptr, DVASPECT_CONTENT, -1, c.tymed};
        STGMEDIUM medium{};
        // ASSERT stops the loop at the first wrong result, before a failed call's medium could be
        // used.
        ASSERT_EQ(data->GetData(&format, &medium), c.result) << c.format << " " << c.tymed;
        if (c.result != S_OK) continue;
        EXPECT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
        EXPECT_EQ(medium.pUnkForRelease, nullptr);
        // A copy, so the caller's ReleaseStgMedium frees only the copy and the object's block
        // stays for later requests.
        EXPECT_NE(medium.hGlobal, data->block);
        EXPECT_EQ(block_bytes(medium.hGlobal), block_bytes(data->block));
        ReleaseStgMedium(&medium);
    }
    FORMATETC any_medium{WIN32_DRAG_FORMAT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // QueryGetData answers on the format alone, even for the TYMED_ISTREAM that GetData refuses,
    // so callers must still ask GetData for exactly TYMED_HGLOBAL.
    EXPECT_EQ(data->QueryGetData(&any_medium), S_OK);
    EXPECT_EQ(data->QueryGetData(&text), E_NOTIMPL);
    EXPECT_EQ(data->SetData(&text, nullptr, FALSE), E_NOTIMPL);
    // The single reference from make_data_object is the only one left, so the count reaches 0.
    EXPECT_EQ(data->Release(), 0u);
}

TEST_F(dnd, com_objects_answer_only_their_own_interfaces) {
    auto* data = new win32_data_object_c;
    auto* source = new win32_drop_source_c(0);
    auto* walker = new win32_enum_format_c({});
    drop_wnd_c window;
    auto* target = new win32_drop_target_c(&window);
    struct case_t {
        IUnknown* object;
        const IID* own;
        const IID* other;
    } cases[] = {{data, &IID_IDataObject, &IID_IDropTarget},
                 {source, &IID_IDropSource, &IID_IDataObject},
                 {walker, &IID_IEnumFORMATETC, &IID_IDropSource},
                 {target, &IID_IDropTarget, &IID_IDataObject}};
    for (const case_t& c : cases) {
        // Starts non-null so the test can see that a refused QueryInterface clears it.
        void* out = &out;
        EXPECT_EQ(c.object->QueryInterface(*c.other, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        ASSERT_EQ(c.object->QueryInterface(*c.own, &out), S_OK);
        EXPECT_NE(out, nullptr);
        ASSERT_EQ(c.object->QueryInterface(IID_IUnknown, &out), S_OK);
        EXPECT_NE(out, nullptr);
    }
    // Each was asked twice; the target began with the window's count.
    EXPECT_EQ(data->Release(), 1u);
    EXPECT_EQ(data->Release(), 0u);
    EXPECT_EQ(source->Release(), 1u);
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(walker->Release(), 1u);
    EXPECT_EQ(walker->Release(), 0u);
    EXPECT_EQ(target->Release(), 2u);
    EXPECT_EQ(target->Release(), 1u);
    EXPECT_EQ(target->Release(), 0u);
}

TEST_F(dnd, enumerator_walks_the_offered_formats) {
    win32_data_object_c* data = make_data_object(nullptr, 90, &item_value, 8);
    IEnumFORMATETC* walker = nullptr;
    // A null out pointer is refused, and only DATADIR_GET is served.
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, nullptr), E_POINTER);
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &walker), E_NOTIMPL);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &walker), S_OK);
    data->free_formats();  // the enumerator keeps its own copy

    FORMATETC got[2]{};
    ULONG fetched = 99;
    // One format is on offer, so asking for one yields it and S_OK.
    EXPECT_EQ(walker->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, WIN32_DRAG_FORMAT);
    EXPECT_EQ(got[0].tymed, DWORD(TYMED_HGLOBAL));
    EXPECT_EQ(got[0].lindex, -1);
    EXPECT_EQ(walker->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);

    EXPECT_EQ(walker->Reset(), S_OK);
    // Asking for none returns S_FALSE, as do the two requests below that cannot be met in full.
    EXPECT_EQ(walker->Next(0, got, &fetched), S_FALSE);
    EXPECT_EQ(walker->Next(2, got, nullptr), S_FALSE);  // more than one needs a count
    EXPECT_EQ(walker->Next(2, got, &fetched), S_FALSE);  // only one there
    EXPECT_EQ(fetched, 1u);

    EXPECT_EQ(walker->Reset(), S_OK);
    // Skip(2) returns S_FALSE, yet the following Skip(1) succeeds, so the failed skip did not move
    // the cursor.
    EXPECT_EQ(walker->Skip(2), S_FALSE);
    EXPECT_EQ(walker->Skip(1), S_OK);
    EXPECT_EQ(walker->Next(1, got, nullptr), S_FALSE);  // the skip left it at the end

    EXPECT_EQ(walker->Reset(), S_OK);
    IEnumFORMATETC* copy = nullptr;
    EXPECT_EQ(walker->Clone(nullptr), E_POINTER);
    ASSERT_EQ(walker->Clone(&copy), S_OK);
    EXPECT_EQ(copy->Next(1, got, nullptr), S_OK);
    // After Reset both enumerators start at the first format and each still finds it, so advancing
    // the copy left the original where it was.
    EXPECT_EQ(walker->Next(1, got, nullptr), S_OK);  // cursors are separate
    // Each enumerator holds only its own creation reference.
    EXPECT_EQ(copy->Release(), 0u);
    EXPECT_EQ(walker->Release(), 0u);
    EXPECT_EQ(data->Release(), 0u);
}

TEST_F(dnd, drop_source_drops_on_release_of_the_starting_button) {
    struct case_t {
        int32_t started_with;
        BOOL escape;
        DWORD keys;
        HRESULT result;
    } cases[] = {
        {MK_LBUTTON, FALSE, MK_LBUTTON, S_OK},
        {MK_LBUTTON, FALSE, 0, DRAGDROP_S_DROP},
        {MK_LBUTTON, FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
        {MK_LBUTTON, TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {MK_RBUTTON, FALSE, MK_RBUTTON, S_OK},
        {MK_RBUTTON, FALSE, 0, DRAGDROP_S_DROP},
        {MK_RBUTTON, FALSE, MK_RBUTTON | MK_LBUTTON, DRAGDROP_S_CANCEL},
        {MK_LBUTTON | MK_RBUTTON, FALSE, MK_RBUTTON, DRAGDROP_S_CANCEL},  // the left one leads
        {0, FALSE, MK_LBUTTON, DRAGDROP_S_DROP},
        {0, TRUE, 0, DRAGDROP_S_CANCEL},
    };
    // Escape cancels, the starting button held down continues, its release drops, and pressing a
    // second button cancels; a source started with both buttons follows the left one.
    for (const case_t& c : cases) {
        win32_drop_source_c source(c.started_with);
        EXPECT_EQ(source.QueryContinueDrag(c.escape, c.keys), c.result)
            << c.started_with << " " << c.escape << " " << c.keys;
        // Feedback is left to the system's default cursors.
        EXPECT_EQ(source.GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    }
}

// A shown target window with its drop target, at a known screen place.
class dnd_target : public dnd {
protected:
    void SetUp() override {
        dnd::SetUp();
        ASSERT_NE(make_test_popup(window), nullptr);
        // The window's top-left corner at screen (100, 120) is what turns screen points into the
        // client points checked below.
        SetWindowPos(window.hwnd, HWND_TOP, 100, 120, 300, 200, SWP_SHOWWINDOW);
        ASSERT_NE(make_test_popup(source), nullptr);
        // Made here without registering the window, so the tests call its methods directly.
        target = new win32_drop_target_c(&window);
    }
    void TearDown() override {
        target->Release();
        window.destroy_window();
        source.destroy_window();
        dnd::TearDown();
    }
    // DragEnter, then Drop at screen (130, 160); the effects of both.
    std::pair<DWORD, DWORD> drag_and_drop(IDataObject* data, DWORD keys = 0,
                                          DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE) {
        // With the window at (100, 120), this point reaches on_drop as client (30, 40).
        POINTL point{130, 160};
        // Each effect is an in-out value: it goes in as what the source allows and comes back as
        // what the target takes.
        DWORD over = allowed;
        EXPECT_EQ(target->DragEnter(data, keys, point, &over), S_OK);
        DWORD dropped = allowed;
        EXPECT_EQ(target->Drop(data, keys, point, &dropped), S_OK);
        return {over, dropped};
    }

    drop_wnd_c window;
    drop_wnd_c source;
    win32_drop_target_c* target = nullptr;
};

TEST_F(dnd_target, an_item_of_this_process_reaches_on_drop) {
    win32_data_object_c* data = make_data_object(source.hwnd, 165, &item_value, 8);
    auto [over, dropped] = drag_and_drop(data);
    // With no keys held, the target takes a copy.
    EXPECT_EQ(over, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(dropped, DWORD(DROPEFFECT_COPY));
    ASSERT_EQ(window.drops, 1);
    EXPECT_EQ(window.from, source.hwnd);
    EXPECT_EQ(window.got_kind, 165);
    ASSERT_EQ(window.bytes.size(), 8u);
    EXPECT_EQ(std::memcmp(window.bytes.data(), &item_value, 8), 0);
    EXPECT_EQ(window.at.x, 30);  // client coordinates
    EXPECT_EQ(window.at.y, 40);
    data->Release();
}

TEST_F(dnd_target, shift_shows_move_only_when_the_source_allows_it) {
    win32_data_object_c* data = make_data_object(source.hwnd, 90, &item_value, 8);
    struct case_t {
        DWORD keys;
        DWORD allowed;
        DWORD over;
    } cases[] = {{MK_SHIFT, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
                 {MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_COPY},
                 {MK_CONTROL, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY}};
    for (const case_t& c : cases) {
        // The same object is dropped in every case, and each case adds one drop.
        auto [over, dropped] = drag_and_drop(data, c.keys, c.allowed);
        EXPECT_EQ(over, c.over) << c.keys << " " << c.allowed;
        EXPECT_EQ(dropped, DWORD(DROPEFFECT_COPY));  // a drop is always taken as a copy
    }
    EXPECT_EQ(window.drops, 3);
    data->Release();
}

TEST_F(dnd_target, untrustworthy_blocks_are_refused) {
    // No block to hand out: GetData fails.
    auto* empty = new win32_data_object_c;
    empty->AddRef();
    empty->formats.push_back(win32_drag_format());
    // A block that claims more bytes than it has.
    win32_data_object_c* short_block = make_data_object(source.hwnd, 90, &item_value, 8);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(short_block->block));
    int32_t claimed = 4096;
    // The size field now announces 4096 bytes in a 45-byte block, so the length check refuses it.
    std::memcpy(bytes + WIN32_DRAG_SIZE_AT, &claimed, 4);
    GlobalUnlock(short_block->block);
    // Blocks forged by another program: they name one of our windows, but
    // without our token (none, or a guess one bit off).
    win32_data_object_c* no_token = forged_data_object(source.hwnd, 0);
    win32_data_object_c* guessed = forged_data_object(source.hwnd, win32_drag_token() ^ 1);

    // Each block is refused both on entering and on dropping, and a count of 0 afterwards shows
    // the target kept no reference to it.
    for (win32_data_object_c* data : {empty, short_block, no_token, guessed}) {
        auto [over, dropped] = drag_and_drop(data);
        EXPECT_EQ(over, DWORD(DROPEFFECT_NONE));
        EXPECT_EQ(dropped, DWORD(DROPEFFECT_NONE));
        EXPECT_EQ(data->Release(), 0u);
    }
    EXPECT_EQ(window.drops, 0);
}

TEST_F(dnd, activate_dnd_registers_once_and_teardown_revokes) {
    drop_wnd_c parent;
    ASSERT_NE(make_test_popup(parent), nullptr);
    drop_wnd_c child;
    ASSERT_TRUE(child.create(test_instance(), parent.hwnd, "", OZMSDK_WND_CHILD));
    HWND child_handle = child.hwnd;

    child.activate_dnd(true);
    ASSERT_NE(child.drop_target, nullptr);
    win32_drop_target_c* first = child.drop_target;
    // A second activation keeps the target that is already registered.
    child.activate_dnd(true);
    EXPECT_EQ(child.drop_target, first);
    auto* other = new win32_drop_target_c(&child);
    // Registering another target fails, which shows the window is registered with OLE and does not
    // just hold a pointer.
    EXPECT_EQ(RegisterDragDrop(child_handle, other), DRAGDROP_E_ALREADYREGISTERED);

    child.activate_dnd(false);
    EXPECT_EQ(child.drop_target, nullptr);
    // Revoking again finds nothing, so deactivation revoked the registration.
    EXPECT_EQ(RevokeDragDrop(child_handle), DRAGDROP_E_NOTREGISTERED);

    // Destroyed with its parent, the child still gives its target up.
    child.activate_dnd(true);
    ASSERT_NE(child.drop_target, nullptr);
    // Destroying the parent destroys the child too; the child's teardown revokes and releases its
    // target and clears hwnd.
    parent.destroy_window();
    EXPECT_EQ(child.drop_target, nullptr);
    EXPECT_EQ(child.hwnd, nullptr);
    // other was never registered, so its creation reference is its only one.
    EXPECT_EQ(other->Release(), 0u);
}

// The whole loop: with no button down, a drag drops at once on the window
// under the cursor.
TEST_F(dnd_target, begin_drag_drops_on_the_window_under_the_cursor) {
    window.activate_dnd(true);
    ASSERT_NE(window.drop_target, nullptr);
    // Wine applies a moved cursor late.
    ASSERT_TRUE(park_cursor(POINT{250, 220})) << "the desktop does not keep the cursor";
    // The cursor at screen (250, 220) lies inside the window's (100, 120) to (400, 320), so the
    // drop lands at client (150, 100) and begin_drag returns 1.
    EXPECT_EQ(source.begin_drag(165, &item_value, 8), 1);
    ASSERT_EQ(window.drops, 1);
    EXPECT_EQ(window.from, source.hwnd);
    EXPECT_EQ(window.got_kind, 165);
    EXPECT_EQ(window.at.x, 150);
    EXPECT_EQ(window.at.y, 100);

    // Off every target nothing is taken.
    ShowWindow(window.hwnd, SW_HIDE);
    // Messages are pumped so the hide takes effect before the next drag; with no target under the
    // cursor, begin_drag returns 0.
    pump_messages(100);
    EXPECT_EQ(source.begin_drag(165, &item_value, 8), 0);
    EXPECT_EQ(window.drops, 1);
}

// Another process offering the drag format: the second process is this test
// program again, running only the offering test below. The variable holds
// the handle of the window its block names, a window of the first process.
const char offer_variable[] = "LVX_DND_OFFER";
// Event names shared by both processes: the first process creates both events, and the second
// opens them by name.
const char offer_ready[] = "lvx_dnd_offer_ready";
const char offer_done[] = "lvx_dnd_offer_done";

// Offers a data object whose block names the given window on the OLE
// clipboard; the clipboard holds the object until it is emptied.
bool offer_on_clipboard(HWND named) {
    win32_data_object_c* data = make_data_object(named, 90, &item_value, 8);
    bool set = OleSetClipboard(data) == S_OK;
    // OleSetClipboard keeps its own reference, so releasing this one leaves the clipboard holding
    // the object.
    data->Release();
    return set;
}

TEST_F(dnd, offer_from_a_second_process) {
    const char* named = std::getenv(offer_variable);
    if (!named) GTEST_SKIP() << "runs as the second process of other_process_drops_are_refused";
    // The variable holds the handle in hexadecimal, as the first process writes it with %llx.
    ASSERT_TRUE(offer_on_clipboard(reinterpret_cast<HWND>(uintptr_t(std::strtoull(named, nullptr, 16)))));
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, offer_ready);
    // Each event is opened with only the access this side needs: setting ready and waiting on
    // done.
    HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, offer_done);
    ASSERT_TRUE(ready && done);
    // Signalled only once the clipboard holds the object, so the first process reads the offer and
    // not an empty clipboard.
    SetEvent(ready);
    // The clipboard owner answers the other process while it waits.
    while (hang_guard_left_ms() > 0) {
        // The wait is cut into 100 ms steps, bounded by the hang guard, with messages pumped
        // between them.
        if (MsgWaitForMultipleObjects(1, &done, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0) break;
        pump_messages(0);
    }
    // Empties the clipboard before the process ends.
    OleSetClipboard(nullptr);
    CloseHandle(ready);
    CloseHandle(done);
}

TEST_F(dnd_target, a_drag_block_on_the_clipboard_of_this_process_is_taken) {
    ASSERT_TRUE(offer_on_clipboard(source.hwnd));
    IDataObject* data = nullptr;
    ASSERT_EQ(OleGetClipboard(&data), S_OK);
    // The block passed through the OLE clipboard but still carries this process's token, so it is
    // taken like a direct drag.
    auto [over, dropped] = drag_and_drop(data);
    EXPECT_EQ(over, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(dropped, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(window.drops, 1);
    EXPECT_EQ(window.from, source.hwnd);
    data->Release();
    OleSetClipboard(nullptr);
}

// The second process's block names one of our windows: only our token
// would make it ours.
TEST_F(dnd_target, other_process_drops_are_refused) {
    // Manual-reset and unsignalled, and created before the child starts so that its OpenEventA
    // finds them.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, offer_ready);
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, offer_done);
    ASSERT_TRUE(ready && done);
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    char named[32];
    std::snprintf(named, sizeof named, "%llx", static_cast<unsigned long long>(uintptr_t(source.hwnd)));
    // The filter runs only the offering test in the child, which skips itself unless the variable
    // is set.
    const std::string command = "\"" + std::string(program) + "\" --gtest_filter=dnd.offer_from_a_second_process";
    const test_child_process_c offering(command, {std::string(offer_variable) + "=" + named});
    ASSERT_TRUE(offering.started());
    // Waits, within the hang guard's time, until the child has put its object on the clipboard.
    ASSERT_EQ(WaitForSingleObject(ready, DWORD(hang_guard_left_ms())), WAIT_OBJECT_0);

    IDataObject* data = nullptr;
    ASSERT_EQ(OleGetClipboard(&data), S_OK);
    FORMATETC format = win32_drag_format();
    // The format is on offer, so the refusal below comes from the token and not from a missing
    // format.
    EXPECT_EQ(data->QueryGetData(&format), S_OK);  // the format is there
    auto [over, dropped] = drag_and_drop(data);
    EXPECT_EQ(over, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(dropped, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(window.drops, 0);
    data->Release();

    // Lets the child empty the clipboard and finish; an exit code of 0 means its test passed.
    SetEvent(done);
    EXPECT_EQ(offering.wait(), 0u);
    CloseHandle(ready);
    CloseHandle(done);
}

}  // namespace
