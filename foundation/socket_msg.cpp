/*
 * Builds and parses framed messages in one growable byte vector. A message to fill starts with its
 * header; the add functions append after it, validate writes the length and sum into the header,
 * and send writes the vector whole. recv appends the header and then the payload into the same
 * vector: it checks the announced length before growing and the byte sum after reading. The get
 * functions read forward from position, which starts just past the header. Every growth goes
 * through extend.
 */
#include "foundation/socket_msg.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int32_t header_size = int32_t(sizeof(socket_msg_header_t));

// Unsigned chars make 0x80 to 0xff count as 128 to 255. The uint32_t total wraps modulo 2^32.
uint32_t byte_sum(const void* bytes, int32_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    uint32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}

}  // namespace

socket_msg_c::socket_msg_c() = default;

socket_msg_c::socket_msg_c(int32_t code, int32_t version) {
    socket_msg_header_t header{code, version, 0, 0};
    append(&header, header_size);
}

char* socket_msg_c::extend(int32_t n) {
    int32_t count = bytes.cnt();
    // The check keeps count + n from overflowing int32_t, and an overflow fails the way a failed
    // allocation would.
    if (n > std::numeric_limits<int32_t>::max() - count) throw std::bad_alloc();
    int32_t needed = count + n;
    if (needed > bytes.capacity()) {
        // Whole grow steps, so that many small additions seldom reallocate.
        int64_t step = bytes.grow_step();
        // Rounds up to a whole step: with a step of 1024, needed 1030 becomes 2048. The size is
        // clamped to int32_t's maximum.
        int64_t rounded = (int64_t(needed) + step - 1) / step * step;
        bytes.resize(int32_t(std::min<int64_t>(rounded, std::numeric_limits<int32_t>::max())));
    }
    bytes.resize(needed);
    // Points at the first new byte, at the old count.
    return static_cast<char*>(bytes.buf(count));
}

void socket_msg_c::append(const void* source, int32_t n) {
    // An n of 0 or less copies nothing, so source may then be null.
    if (n > 0) std::memcpy(extend(n), source, size_t(n));
}

void socket_msg_c::add(const void* bytes, int32_t n) { append(bytes, n); }

void socket_msg_c::add_char(char c) { append(&c, 1); }

void socket_msg_c::add_int(int32_t i) { append(&i, sizeof i); }

void socket_msg_c::add_string(const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    // The length has to fit the int32_t prefix.
    if (n > size_t(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
    add_int(int32_t(n));
    append(text, int32_t(n));
}

void socket_msg_c::validate() {
    // A message with no header has nothing to fill, so a message to receive into stays empty.
    if (bytes.cnt() < header_size) return;
    // For an int and "abc" the length is 4 + 4 + 3 = 11.
    int32_t length = bytes.cnt() - header_size;
    int32_t sum = int32_t(byte_sum(bytes.buf(header_size), length));
    // memcpy writes into the byte buffer without assuming any alignment for int32_t.
    std::memcpy(bytes.buf(int32_t(offsetof(socket_msg_header_t, length))), &length, sizeof length);
    std::memcpy(bytes.buf(int32_t(offsetof(socket_msg_header_t, sum))), &sum, sizeof sum);
}

bool socket_msg_c::send(socket_c& socket, bool wait) {
    // recv on the other end refuses a length above max_payload, so such a message is not sent at
    // all.
    if (bytes.cnt() - header_size > max_payload) return false;
    return socket.send(bytes.buf(), bytes.cnt(), wait) == OZMSDK_SOCKET_DONE;
}

bool socket_msg_c::recv(socket_c& socket, bool wait) {
    socket_msg_header_t header;
    // Each field is appended as it arrives, so the header stays in bytes even when the payload is
    // later refused.
    for (int32_t* field : {&header.code, &header.version, &header.length, &header.sum}) {
        if (socket.recv_int(field, wait) != OZMSDK_SOCKET_DONE) return false;
        append(field, sizeof *field);
    }
    // A zero length returns at once, and the sum field is not compared.
    if (header.length == 0) return true;
    // The length is the peer's word: check it before allocating for it.
    if (header.length < 0 || header.length > max_payload) return false;

    int32_t start = bytes.cnt();
    char* payload = extend(header.length);
    if (socket.recv(payload, header.length, wait) != OZMSDK_SOCKET_DONE ||
        byte_sum(payload, header.length) != uint32_t(header.sum)) {
        // Cutting back to start drops the payload but keeps the header.
        bytes.resize(start);
        return false;
    }
    return true;
}

bool socket_msg_c::get(void* out, int32_t n) {
    // Comparing against the bytes left after position cannot overflow, as position + n could.
    if (n < 0 || n > bytes.cnt() - position) return false;
    if (n > 0) std::memcpy(out, bytes.buf(position), size_t(n));
    position += n;
    return true;
}

bool socket_msg_c::get_char(char* out) { return get(out, 1); }

bool socket_msg_c::get_int(int32_t* out) { return get(out, sizeof *out); }

bool socket_msg_c::get_string(char* out, int32_t capacity) {
    if (capacity > 0) out[0] = 0;
    // A refusal restores start, so the length int is not consumed either.
    int32_t start = position;
    int32_t n = 0;
    if (!get_int(&n)) return false;
    if (n < 0 || n >= capacity || !get(out, n)) {
        position = start;
        return false;
    }
    out[n] = 0;
    return true;
}

int32_t socket_msg_c::header_int(int32_t offset) const {
    int32_t value = 0;
    // An empty message has no header to read, so the result stays 0.
    if (bytes.cnt() >= offset + int32_t(sizeof value)) std::memcpy(&value, bytes.buf(offset), sizeof value);
    return value;
}

int32_t socket_msg_c::code() const { return header_int(int32_t(offsetof(socket_msg_header_t, code))); }

int32_t socket_msg_c::version() const { return header_int(int32_t(offsetof(socket_msg_header_t, version))); }
