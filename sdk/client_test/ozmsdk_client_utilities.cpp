// The outside client's part for the utility families: parameter blocks,
// images, memory files and inic trees, paths and vectors, sockets between
// two threads on 127.0.0.1, a logger of the client's own and the modal
// progress logger. It sees the published headers and the import library
// only; windows.h is its own business.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "client_check.h"
#include "ozmsdk.h"

namespace {

// Builds one scratch folder per process under the temp path, so two runs at once never share
// files. The trailing backslash lets callers append a file name directly, and path_mkdir creates
// the folder before anything is written into it.
std::string folder() {
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    std::string dir = std::string(path) + "ozmsdk_client_" + std::to_string(GetCurrentProcessId()) + "\\";
    ozmsdk_misc_c::path_mkdir(dir.c_str());
    return dir;
}

// Reads in binary mode, 512 bytes at a time, so \r\n pairs come back exactly as written. A file
// that cannot be opened gives an empty string, which then fails whatever comparison uses it.
std::string read_text(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[512];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
        std::fclose(file);
    }
    return text;
}

// Binary mode keeps each \n a single byte. fputs stops at the first zero byte, so text must be a C
// string. If the open fails, nothing is written and no error is reported.
void write_text(const std::string& path, const char* text) {
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fputs(text, file);
        std::fclose(file);
    }
}

// Values of a "render" block as a client would define it.
void define_render_block(ozmsdk_pblock_c& block) {
    // The labels have static storage, so the pointers given to add_combo stay valid for the whole
    // run.
    static const char* modes[] = {"Fast", "Good", "Best"};
    // Ids follow the order of the add calls: Shadows 0, Samples 1, Exposure 2, Mode 3, Output 4.
    // The tests below address the values by these numbers.
    block.create("render", "Render settings", nullptr);
    block.add_check("Shadows", "Cast shadows", true);
    block.add_spinner("Samples", "Samples per pixel", 16, 1, 4096, 1);
    block.add_spinner("Exposure", "Exposure in stops", 0.5f, -8.0f, 8.0f, 0.1f);
    block.add_combo("Mode", "Quality", 1, 3, modes);
    block.add_string("Output", "Output file", "out.png", true);
    // Makes every value equal its default. The later checks rely on this: an untouched block saves
    // nothing, and load restores defaults.
    block.reset();
}

void parameter_block(const std::string& dir) {
    ozmsdk_pblock_c first;
    // The first value added to a fresh block gets id 0. reset is needed before reading, so that
    // the default is the current value.
    check(first.add_check("On", "", true) == 0, "add_check on an empty block gives id 0");
    first.reset();
    char text[32];
    check(first.get_bool(0), "the check's default is true after reset");
    check(first.get_string(0, text, sizeof text) && std::strcmp(text, "1") == 0, "the check reads as the text 1");
    first.set_float(0, 2.75f);
    // Storing a float into an int value truncates, 2.75 to 2, rather than rounding to 3.
    check(first.get_int(0) == 2, "2.75 stored into an int value gives 2");

    ozmsdk_pblock_c block;
    define_render_block(block);
    check(block.nv() == 5 && block.nr() == 5, "five values on five rows");
    // tmpfile leaves nothing behind in the folder. ftell at 0 shows that not even a group header
    // was written.
    FILE* scratch = std::tmpfile();
    check(scratch && !block.save_inic(scratch, "\t", false), "a block at its defaults writes nothing");
    check(scratch && std::ftell(scratch) == 0, "nothing at all reached the file");
    if (scratch) std::fclose(scratch);

    // Only Samples (id 1) and Output (id 4) now differ from their defaults. The Output text holds
    // double quotes on purpose.
    block.set_int(1, 64);
    block.set_string(4, "say \"cheese\".png");
    const std::string path = dir + "render.inic";
    check(block.save_inic(path.c_str(), false), "save_inic writes the changed values");
    const std::string saved = read_text(path);
    // The expected text shows the saved form: the block name plus "Def", lower-case value names, a
    // tab indent and \r\n endings. Only the two changed values appear, and their inner quotes
    // become underscores, so "say \"cheese\".png" is written as "say _cheese_.png".
    check(saved == "renderDef\r\n{\r\n\tsamples 64\r\n\toutput \"say _cheese_.png\"\r\n}\r\n",
           "the file holds the group with the two changed values, in text mode");

    ozmsdk_pblock_c loaded;
    define_render_block(loaded);
    // Shadows is switched off before loading. The file holds no line for it, so the check that
    // follows expects load to bring back the default true.
    loaded.set_int(0, 0);  // the file has no line for it: load gives back the default
    check(loaded.load_inic(path.c_str()), "load_inic finds the group");
    check(loaded.get_int(1) == 64 && loaded.get_bool(0), "the saved value and the default come back");
    check(loaded.get_string(4, text, sizeof text) && std::strcmp(text, "say _cheese_.png") == 0,
           "the text comes back with its quotes replaced");
    check(loaded.get_string(2, text, sizeof text) && std::strcmp(text, "0.5") == 0, "a float reads as 0.5");
    // A 4-byte buffer holds "say" plus the terminator. The false result reports the cut.
    check(!loaded.get_string(4, text, 4) && std::strcmp(text, "say") == 0, "a short buffer gets a cut text");
}

// Keeps what the library logs; the texts must arrive as they were made.
class kept_log_c : public ozmsdk_trace_c {
   public:
    // Errors and ordinary lines go to separate strings, each text followed by a newline, so the
    // checks can search the errors alone.
    void error(const char* text) override { errors += std::string(text) + "\n"; }
    void printf(const char* text) override { lines += std::string(text) + "\n"; }
    std::string errors, lines;
};

void images(const std::string& dir) {
    ozmsdk_img_c hdr(2, 2, OZMSDK_IMG_FORMAT_RGBE8);
    check(hdr.bytes_per_channel() == 4, "RGBE8 has 4 bytes per channel");
    ozmsdk_img_c half(2, 2, OZMSDK_IMG_FORMAT_RGB16F);
    check(half.bytes_per_channel() == 2, "RGB16F has 2 bytes per channel");

    // A 4 x 3 RGB8 image takes 36 bytes. The index arithmetic below assumes rows are packed with
    // no padding.
    ozmsdk_img_c image(4, 3, OZMSDK_IMG_FORMAT_RGB8);
    // Pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27. The low byte 0x12 of the colour lands
    // first, as red.
    image.draw_pixel(1, 2, 0x00563412);
    // x = -1 and x = 4 both fall outside columns 0 to 3. The count of 3 non-zero bytes below holds
    // only if neither call wrote anything and the new image started at zero.
    image.draw_pixel(-1, 0, 0x00FFFFFF);
    image.draw_pixel(4, 0, 0x00FFFFFF);
    const auto* pixels = static_cast<const unsigned char*>(image.buf());
    check(
        pixels[(2 * 4 + 1) * 3] == 0x12 && pixels[(2 * 4 + 1) * 3 + 1] == 0x34 && pixels[(2 * 4 + 1) * 3 + 2] == 0x56,
        "a colour 0x00BBGGRR is written red, green, blue");
    int lit = 0;
    for (int i = 0; i < 4 * 3 * 3; ++i) lit += pixels[i] != 0;
    check(lit == 3, "pixels outside the image are not drawn");

    const std::string png = dir + "pixel.png";
    check(image.save(png.c_str(), 90), "an RGB8 image saves as PNG");
    ozmsdk_img_c back;
    check(back.load(png.c_str()) && back.w() == 4 && back.h() == 3, "the PNG loads at its size");
    // Comparing all 36 bytes needs the loaded image to come back as packed RGB8 as well.
    check(back.buf() && std::memcmp(back.buf(), image.buf(), 4 * 3 * 3) == 0, "the PNG holds the same pixels");

    const std::string dds = dir + "TEXTURE.DDS";
    // Only the four magic bytes are written. back still holds the PNG, so the check also shows
    // that a refused load leaves the object empty.
    write_text(dds, "DDS ");
    check(!back.load(dds.c_str()) && back.w() == 0 && back.buf() == nullptr, "a .DDS file gives false, empty");

    kept_log_c log;
    // The name carries "%d". If the library used it as a format, the logger would receive a number
    // in its place, and the search below would fail.
    const std::string missing = dir + "100%d_missing.png";
    check(!back.load(missing.c_str(), &log), "a missing file does not load");
    check(log.errors.find("100%d_missing.png") != std::string::npos, "the logger gets the name with its % unchanged");
    check(log.errors.find("error: ") == std::string::npos, "the library adds no prefix");
}

void memory_files_and_inic(const std::string& dir) {
    ozmsdk_vfile_c memory;
    // The bytes come from malloc because create takes the block over (see the comment below). The
    // four bytes carry no terminator, so the size is given explicitly.
    char* bytes = static_cast<char*>(std::malloc(4));
    std::memcpy(bytes, "a(1)", 4);
    memory.create("memory.inic", 4, bytes);
    // Each of the two parentheses becomes one dollar sign, so "a(1)" turns into "a$1$" and the
    // size stays 4.
    ozmsdk_inic_c::parentheses_to_dollars(&memory);
    check(memory.get_size() == 4 && std::memcmp(memory.get_buf(), "a$1$", 4) == 0, "parentheses become dollar signs");

    // The block is taken, not copied; the file's own bytes handed back, as
    // made or as loaded, stay where they are under the new path.
    char* block = static_cast<char*>(std::malloc(5));
    std::memcpy(block, "hello", 5);
    ozmsdk_vfile_c taken;
    taken.create("first", 5, block);
    check(taken.get_buf() == block && taken.get_size() == 5, "the caller's block becomes the file's");
    taken.create("second", taken.get_size(), taken.get_buf());
    check(taken.get_buf() == block && std::memcmp(block, "hello", 5) == 0 && std::strcmp(taken.get_path(), "second") == 0,
          "the file's own block handed back is kept");
    // The file's own path string and buffer are handed back together. Only the size changes, to 2,
    // which leaves "he" as the content.
    taken.create(taken.get_path(), 2, taken.get_buf());
    check(taken.get_size() == 2 && std::strcmp(taken.get_path(), "second") == 0, "under its own path, shortened");

    const std::string path = dir + "three.inic";
    write_text(path, "width 7.9\nname \"ozm\"\nitem\n{\n\tdepth 3\n}\n");
    ozmsdk_inic_c tree;
    check(tree.load(path.c_str()), "an inic file parses");
    void* root = tree.get_root();
    // "WIDTH" finds the line "width", so names match regardless of case. The value 7.9 reads as 7,
    // and the absent "height" returns the default 7.
    check(tree.get_int(root, "WIDTH", 0) == 7 && tree.get_int(root, "height", 7) == 7,
           "a float is truncated; a missing name gives the default");
    check(tree.get_int(root, "name", 5) == 0, "a text read as an int gives 0");
    // Pre-filled so the check can see that a type mismatch writes nothing, not even the default
    // "x".
    char text[16] = "untouched";
    check(tree.get_string(root, "width", "x", text, sizeof text) == nullptr && std::strcmp(text, "untouched") == 0,
           "a number read as a text gives null and leaves out alone");
    check(tree.get_string(root, "name", nullptr, text, sizeof text) && std::strcmp(text, "ozm") == 0,
           "a text is copied out");
    check(tree.get_int(tree.get_group(root, "item", 0), "depth", 0) == 3, "a nested group is found");
    // Position 0 of the statement is the 7.9; position 1 does not exist and reads as 0.
    void* statement = tree.get(root, "width", 0);
    check(statement && tree.get_float(statement, 0) > 7.8f && tree.get_int(statement, 1) == 0,
           "a statement's parameters by position; one past the end reads 0");
    // Loading into a tree that is already filled adds the file's statements again, so "name" now
    // occurs twice.
    check(tree.load(path.c_str()) && tree.count(root, "name") == 2, "a second load appends");

    ozmsdk_vfile_c file;
    check(file.load(path.c_str()) && file.get_size() == int(read_text(path).size()), "the whole file is read");
    void* loaded = file.get_buf();
    // The loaded buffer goes back under a new name. The check expects the same pointer, still
    // holding the file's exact bytes.
    file.create("renamed.inic", file.get_size(), loaded);
    check(file.get_buf() == loaded && std::strcmp(file.get_path(), "renamed.inic") == 0 &&
              std::string(static_cast<const char*>(loaded), size_t(file.get_size())) == read_text(path),
          "loaded bytes handed back are kept");
    ozmsdk_inic_c from_memory;
    check(from_memory.load(&file) && from_memory.count(from_memory.get_root(), "item") == 1,
           "a memory file parses the same way");
    const std::string copy = dir + "copy.inic";
    check(from_memory.save(copy.c_str()), "a tree saves");
    ozmsdk_inic_c again;
    // The copy's width also reads as 7, since get_int truncates the saved 7.9 the same way.
    check(again.load(copy.c_str()) && again.get_int(again.get_root(), "width", 0) == 7, "and the copy reads back");
}

void paths_and_vectors() {
    // After C escapes the text is \\server\\share//folder\file.txt. The two leading separators
    // survive, while doubled separators further in collapse to one.
    char path[64] = "\\\\server\\\\share//folder\\file.txt";
    ozmsdk_misc_c::path_to_unix(path);
    check(std::strcmp(path, "//server/share/folder/file.txt") == 0, "path_to_unix keeps a leading // only");
    // Upper case is lowered, and the space and the dot both become underscores.
    char name[] = "My Scene.Final";
    ozmsdk_misc_c::path_to_no_path(name);
    check(std::strcmp(name, "my_scene_final") == 0, "path_to_no_path lowers and replaces");
    char out[64];
    check(ozmsdk_misc_c::path_switch_extension("c:\\pics\\shot", ".png", out, sizeof out) &&
               std::strcmp(out, "c:\\pics\\shot.png") == 0,
           "a path without extension gets the new one");
    check(ozmsdk_misc_c::path_add_suffix("c:\\pics\\shot.jpg", "_2", out, sizeof out) &&
               std::strcmp(out, "c:\\pics\\shot_2.jpg") == 0,
           "a suffix goes before the extension");
    // A size of 8 fits "c:\pics" (7 characters) plus the terminator. The full c:\pics\other.png
    // does not fit, so the result is false and out holds the cut prefix.
    check(!ozmsdk_misc_c::path_switch_filename("c:\\pics\\shot.jpg", "other.png", out, 8) &&
               std::strcmp(out, "c:\\pics") == 0,
           "a composed path is cut to the caller's size");

    ozmsdk_vector_c v;
    // Elements are 4 bytes, one int each. With 0 as the second argument, the check expects room
    // for one element.
    v.create(4, 0);
    check(v.capacity() == 1, "create(4, 0) gives room for one");
    // The address of the loop variable is passed while its value changes. Reading 12 back at index
    // 2 shows the vector keeps the element's bytes.
    for (int i = 10; i < 13; ++i) v.add(&i);
    // Capacity grows 1, 2, 3 with the adds, and size counts bytes: 3 * 4 = 12.
    check(v.cnt() == 3 && v.capacity() == 3 && v.size() == 12, "three adds grow it one step at a time");
    int eleven = 11, got = 0;
    // 11 is already present at index 1, so the count stays 3. The check expects the call to return
    // 0.
    check(v.add_unique(&eleven) == 0 && v.cnt() == 3, "add_unique finds the equal element");
    // Index 3 equals the count, so it is refused by both get and buf.
    check(v.get(2, &got) && got == 12 && !v.get(3, &got) && v.buf(3) == nullptr, "indices past the count refused");
    ozmsdk_vector_c copy(&v);
    check(copy.cnt() == 3 && std::memcmp(copy.buf(), v.buf(), 12) == 0 && copy.buf() != v.buf(),
           "a copied vector has its own storage");
}

// The server side, on a thread made through the library.
struct server_run_t {
    // accepted starts as ERROR and long_text as DONE. Each check therefore passes only if the
    // worker really produced the expected value.
    ozmsdk_socket_server_c* server;
    OZMSDK_SOCKET accepted = OZMSDK_SOCKET_ERROR;
    char peer[32] = "";
    bool got_message = false;
    int code = 0, value = 0;
    bool altered_refused = false;
    OZMSDK_SOCKET long_text = OZMSDK_SOCKET_DONE;
};

// Runs on the worker thread and serves exactly one connection: one message in, one reply out, then
// the tampered message and the over-long text, in the order the client sends them. finish runs
// even when accept failed.
uintptr_t serve(void* argument) {
    auto& run = *static_cast<server_run_t*>(argument);
    ozmsdk_socket_c* socket = nullptr;
    run.accepted = run.server->accept(&socket, run.peer, sizeof run.peer, true);
    if (run.accepted == OZMSDK_SOCKET_DONE) {
        ozmsdk_socket_msg_c in;
        run.got_message = in.recv(socket, true);
        run.code = in.code();
        // The result is ignored. If no int arrives, value stays 0 and the check on it fails.
        in.get_int(&run.value);

        ozmsdk_socket_msg_c reply(8, 1);
        reply.add_string("100% done");
        // validate fills in the length and sum words of the header (see the header check in
        // sockets). It has to come after the last add and before send.
        reply.validate();
        reply.send(socket, true);

        ozmsdk_socket_msg_c altered;
        // The header's sum was made over the original payload. The byte the client changes breaks
        // it, so recv is expected to refuse.
        run.altered_refused = !altered.recv(socket, true);
        char small[8];
        // The 8-byte buffer cannot take the client's 23-character text.
        run.long_text = socket->recv_string(small, sizeof small, true);
    }
    run.server->finish(socket);
    return 0;
}

void sockets() {
    check(ozmsdk_socket_c::start_winsock(), "the socket layer starts");
    ozmsdk_socket_server_c server;
    // Port 0 lets the system choose a free port, which port() then reports to the client.
    check(server.listen(0, "127.0.0.1") && server.port() > 0, "a server listens on 127.0.0.1");
    server_run_t run;
    run.server = &server;
    // run lives on this stack. That is fine only because join_thread comes before the function
    // returns.
    void* thread = ozmsdk_misc_c::create_thread(serve, &run);
    check(thread != nullptr, "a thread starts");

    ozmsdk_socket_client_c client;
    check(client.connect("127.0.0.1", server.port(), true) == OZMSDK_SOCKET_DONE, "the client connects");
    // The server is itself waiting for the client's message, so nothing arrives, and recv_int is
    // bound to hit the 500 ms timeout.
    client.set_timeout(500);
    int nothing = 0;
    const DWORD before = GetTickCount();
    check(client.recv_int(&nothing, false) == OZMSDK_SOCKET_TIMEOUT, "a silent peer times out");
    // The 400 ms bound leaves room for GetTickCount's coarse resolution.
    check(GetTickCount() - before >= 400, "after about half a second");
    // The reply comes from the other thread, however late.
    client.set_timeout(hang_guard_left_ms());

    ozmsdk_socket_msg_c message(7, 1);
    message.add_int(5);
    message.validate();
    const int* header = static_cast<const int*>(message.buf());
    // The header is four ints: code 7, version 1, payload length 4 and sum 5, the single int. That
    // is 16 header bytes plus 4 payload bytes, 20 in all.
    check(message.size() == 20 && header[0] == 7 && header[1] == 1 && header[2] == 4 && header[3] == 5,
           "code 7, version 1 and one int 5 make 20 bytes with length 4 and sum 5");
    check(message.send(&client, false), "the message goes out");

    ozmsdk_socket_msg_c reply;
    char text[32];
    check(reply.recv(&client, false) && reply.code() == 8, "the reply comes back");
    check(reply.get_string(text, sizeof text) && std::strcmp(text, "100% done") == 0, "with its text");
    int past = 0;
    // The text was the reply's only content, so no int is left to read.
    check(!reply.get_int(&past), "nothing is read past the message");

    ozmsdk_socket_msg_c sent(9, 1);
    sent.add_string("abc");
    sent.validate();
    char wire[64];
    std::memcpy(wire, sent.buf(), size_t(sent.size()));
    // Byte 20 lies past the 16-byte header, inside the payload. The header's sum stays as it was.
    wire[20] = 'x';  // a payload byte changed on the way
    // A raw send is used so that nothing recomputes the header for the altered bytes.
    check(client.send(wire, sent.size(), false) == OZMSDK_SOCKET_DONE, "the altered bytes go out");
    check(client.send_string("longer than eight bytes", false) == OZMSDK_SOCKET_DONE, "a long text goes out");

    // The thread is joined before run is read, so every write from the worker is complete.
    ozmsdk_misc_c::join_thread(thread);
    ozmsdk_misc_c::close_thread(thread);
    check(run.accepted == OZMSDK_SOCKET_DONE && std::strcmp(run.peer, "127.0.0.1") == 0, "accepted from 127.0.0.1");
    check(run.got_message && run.code == 7 && run.value == 5, "the server read the message");
    check(run.altered_refused, "an altered payload makes recv false");
    check(run.long_text == OZMSDK_SOCKET_ERROR, "a text longer than the buffer is an error");
    ozmsdk_socket_c::end_winsock();
}

// The modal logger: a worker logs and presses Ok, first too early.
const char* const progress_title = "ozmsdk client progress";

struct progress_run_t {
    ozmsdk_trace_modal_c* log;
    bool open_after_early_ok = false;
};

// The window, once it shows; nullptr if it has not by the hang guard.
HWND wait_for_window(const char* title) {
    // Polls by title until the hang guard runs out, then makes one last try. A null result makes
    // the later IsWindow checks false.
    while (hang_guard_left_ms() > 0) {
        if (HWND window = FindWindowA(nullptr, title)) return window;
        ozmsdk_misc_c::usleep(50);
    }
    return FindWindowA(nullptr, title);
}

uintptr_t progress_work(void* argument) {
    auto& run = *static_cast<progress_run_t*>(argument);
    // printf here receives a finished text; the %s in it has no argument to go with it.
    run.log->printf("reading 100%s.txt");
    // start with 4 followed by four steps fills the counted stage exactly, and end then closes it.
    run.log->start(4, "counting");
    for (int i = 0; i < 4; ++i) run.log->step();
    run.log->end("counted");
    HWND window = wait_for_window(progress_title);
    // This Ok arrives before done. The pause that follows gives the dialog time to handle it
    // before IsWindow looks.
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    ozmsdk_misc_c::usleep(600);
    run.open_after_early_ok = window && IsWindow(window);
    run.log->done();
    // After done, Ok is posted again and again until the window is gone or the hang guard runs
    // out, so that modal_in on the main thread can return.
    while (window && IsWindow(window) && hang_guard_left_ms() > 0) {
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        ozmsdk_misc_c::usleep(100);
    }
    return 0;
}

void modal_progress() {
    ozmsdk_trace_modal_c log;
    progress_run_t run{&log};
    void* worker = ozmsdk_misc_c::create_thread(progress_work, &run);
    // Blocks this thread in the modal window while the worker logs and presses Ok. The check
    // expects 1 as the result.
    const int result = log.modal_in(nullptr, nullptr, progress_title, 240, 160);
    ozmsdk_misc_c::join_thread(worker);
    ozmsdk_misc_c::close_thread(worker);
    check(run.open_after_early_ok, "Ok before done leaves the window open");
    check(result == 1, "after done Ok closes the window with 1");
}

}  // namespace

// The families run one after another in a single shared folder. remove_all takes an error_code, so
// a file that cannot be deleted does not throw.
void client_utility_families() {
    const std::string dir = folder();
    parameter_block(dir);
    images(dir);
    memory_files_and_inic(dir);
    paths_and_vectors();
    sockets();
    modal_progress();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
