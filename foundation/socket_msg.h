#pragma once
// A framed message: a 16-byte header (code, version, payload length, byte
// sum) followed by a payload of socket values, added in order and read back
// from the front. The byte sum adds the payload bytes as unsigned values,
// modulo 2^32.

#include "foundation/socket.h"
#include "foundation/vector.h"

#include <cstddef>
#include <cstdint>

struct socket_msg_header_t {
    int32_t code;
    int32_t version;
    int32_t length;
    int32_t sum;
};
static_assert(sizeof(socket_msg_header_t) == 16);

class socket_msg_c {
public:
    // Longest payload a received header may announce: a peer's length is
    // never allocated beyond this.
    static constexpr int32_t max_payload = 64 << 20;

    socket_msg_c();  // no bytes at all: a message to receive into
    socket_msg_c(int32_t code, int32_t version);  // header only: a message to fill
    virtual ~socket_msg_c() = default;

    void add(const void* bytes, int32_t n);
    void add_char(char c);
    void add_int(int32_t i);
    void add_string(const char* text);
    // Stores the payload length and byte sum; after the last addition.
    void validate();

    // Refuses a payload longer than any receiver takes.
    bool send(socket_c& socket, bool wait);
    // Appends the received header, and the payload only when its length is
    // within max_payload and its byte sum matches.
    bool recv(socket_c& socket, bool wait);

    // Read the next value and move past it. A value that does not lie
    // wholly within the bytes, or a string whose terminator would not fit
    // capacity, is refused: false, the read position stays and a string's
    // out becomes empty.
    bool get(void* out, int32_t n);
    bool get_char(char* out);
    bool get_int(int32_t* out);
    bool get_string(char* out, int32_t capacity);

    // The header's first two ints; 0 without a header.
    int32_t code() const;
    int32_t version() const;

    const vector_c& data() const { return bytes; }

private:
    char* extend(int32_t n);  // n more bytes, unwritten
    void append(const void* source, int32_t n);
    int32_t header_int(int32_t offset) const;

    vector_c bytes{1, 1024};
    int32_t position = int32_t(sizeof(socket_msg_header_t));
};
