/*
 * Implements socket_c and its client and server on the os_sock_* layer. Each transfer loops over
 * single system sends or receives and calls wait_for before every piece; wait_for turns the wait
 * flag and time-out into a limit and maps the system result to OZMSDK_SOCKET. A string goes out as
 * an int length and then its bytes, so send_string and recv_string must stay in step. The client
 * goes non-blocking only for a bounded connect and then back to blocking. The server opens a fresh
 * handle in listen, and each accepted connection becomes a new socket_c that owns its handle.
 */
#include "foundation/socket.h"

#include <cstring>
#include <limits>

namespace {

// Port 0 passes, so listen can let the system choose. The upper bound keeps the later uint16_t
// cast exact.
bool valid_port(int32_t port) { return port >= 0 && port <= 65535; }

void put_dotted(os_ipv4_t address, str_c* out) {
    const uint8_t* b = address.bytes;
    out->printf("%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

}  // namespace

// A failed open leaves handle as socket_invalid, and every later wait on it then fails.
socket_c::socket_c() : handle(os_sock_open()) {}

socket_c::socket_c(socket_handle_t handle) : handle(handle) {}

socket_c::~socket_c() { close(); }

// Resetting the handle turns a second close, such as the destructor's after an explicit one, into
// a close of socket_invalid, which os_sock_close skips.
void socket_c::close() {
    os_sock_close(handle);
    handle = socket_invalid;
}

OZMSDK_SOCKET socket_c::wait_for(os_sock_wait_t what, bool wait) {
    // With wait true or a time-out of 0 or less, the limit is -1, which waits without limit. A
    // time-out of 500 with wait false waits at most 500 ms. A result of 0 means the limit ran out;
    // a negative one means the wait failed.
    int ready = os_sock_wait(handle, what, wait || timeout <= 0 ? -1 : timeout);
    if (ready == 0) return OZMSDK_SOCKET_TIMEOUT;
    return ready < 0 ? OZMSDK_SOCKET_ERROR : OZMSDK_SOCKET_DONE;
}

OZMSDK_SOCKET socket_c::send(const void* bytes, int32_t n, bool wait) {
    // An n of 0 skips the loop and reports done without waiting at all.
    if (n < 0) return OZMSDK_SOCKET_ERROR;
    const char* next = static_cast<const char*>(bytes);
    // One system send may move only part of n, so the loop goes on from where it stopped. Each
    // piece waits afresh, so the whole transfer can take several time-outs. A count of 0 or less
    // also covers a peer that has closed.
    while (n > 0) {
        if (OZMSDK_SOCKET ready = wait_for(os_sock_wait_t::write, wait); ready != OZMSDK_SOCKET_DONE) return ready;
        int32_t moved = os_sock_send(handle, next, n);
        if (moved <= 0) return OZMSDK_SOCKET_ERROR;
        next += moved;
        n -= moved;
    }
    return OZMSDK_SOCKET_DONE;
}

OZMSDK_SOCKET socket_c::recv(void* buffer, int32_t n, bool wait) {
    if (n < 0) return OZMSDK_SOCKET_ERROR;
    char* next = static_cast<char*>(buffer);
    while (n > 0) {
        if (OZMSDK_SOCKET ready = wait_for(os_sock_wait_t::read, wait); ready != OZMSDK_SOCKET_DONE) return ready;
        int32_t moved = os_sock_recv(handle, next, n);
        if (moved <= 0) return OZMSDK_SOCKET_ERROR;
        next += moved;
        n -= moved;
    }
    return OZMSDK_SOCKET_DONE;
}

OZMSDK_SOCKET socket_c::send_int(int32_t value, bool wait) { return send(&value, sizeof value, wait); }

OZMSDK_SOCKET socket_c::send_char(char value, bool wait) { return send(&value, 1, wait); }

OZMSDK_SOCKET socket_c::send_string(const char* text, bool wait) {
    // A null text goes out as length 0 with no bytes.
    size_t n = text ? std::strlen(text) : 0;
    // The length must fit the int32_t prefix that precedes the bytes.
    if (n > size_t(std::numeric_limits<int32_t>::max())) return OZMSDK_SOCKET_ERROR;
    if (OZMSDK_SOCKET sent = send_int(int32_t(n), wait); sent != OZMSDK_SOCKET_DONE) return sent;
    return send(text, int32_t(n), wait);
}

OZMSDK_SOCKET socket_c::recv_int(int32_t* out, bool wait) { return recv(out, sizeof *out, wait); }

OZMSDK_SOCKET socket_c::recv_char(char* out, bool wait) { return recv(out, 1, wait); }

OZMSDK_SOCKET socket_c::recv_string(char* buffer, int32_t capacity, bool wait) {
    // The empty text is set first, so every early return leaves it empty, provided there is room
    // for the terminator.
    if (capacity > 0) buffer[0] = 0;
    int32_t n = 0;
    if (OZMSDK_SOCKET got = recv_int(&n, wait); got != OZMSDK_SOCKET_DONE) return got;
    // The terminator needs n + 1 bytes: a capacity of 8 takes at most 7. A refused length leaves
    // its bytes unread.
    if (n < 0 || n >= capacity) return OZMSDK_SOCKET_ERROR;
    // The terminator goes in before the receive, so the text ends at n whatever the receive writes
    // in front of it.
    buffer[n] = 0;
    return recv(buffer, n, wait);
}

bool socket_c::start_winsock() { return os_sock_startup(); }

void socket_c::end_winsock() { os_sock_cleanup(); }

void socket_c::get_local_ip(str_c* out) {
    char name[255];
    os_ipv4_t address;
    if (os_sock_host_name(name, sizeof name) && os_sock_resolve(name, &address))
        put_dotted(address, out);
    else
        out->clear();
}

OZMSDK_SOCKET socket_client_c::connect(const char* host, int32_t port, bool wait) {
    os_ipv4_t address;
    // A bad host or port fails before the socket is touched.
    if (!host || !valid_port(port) || !os_sock_resolve(host, &address)) return OZMSDK_SOCKET_ERROR;
    if (wait)
        return os_sock_connect(handle, address, uint16_t(port)) == os_sock_connect_t::done ? OZMSDK_SOCKET_DONE
                                                                                          : OZMSDK_SOCKET_ERROR;

    // Non-blocking makes connect report pending instead of blocking, so the time-out can bound the
    // connect.
    if (!os_sock_set_blocking(handle, false)) return OZMSDK_SOCKET_ERROR;
    OZMSDK_SOCKET result = OZMSDK_SOCKET_ERROR;
    switch (os_sock_connect(handle, address, uint16_t(port))) {
        case os_sock_connect_t::done: result = OZMSDK_SOCKET_DONE; break;
        case os_sock_connect_t::failed: break;
        case os_sock_connect_t::pending:
            // Readiness only says that the connect has ended; the pending error tells success from
            // failure.
            if (os_sock_wait(handle, os_sock_wait_t::connect, timeout <= 0 ? -1 : timeout) > 0)
                result = os_sock_pending_error(handle) == 0 ? OZMSDK_SOCKET_DONE : OZMSDK_SOCKET_ERROR;
            else
                result = OZMSDK_SOCKET_TIMEOUT;
            break;
    }
    // Every other operation expects a blocking socket.
    if (!os_sock_set_blocking(handle, true)) return OZMSDK_SOCKET_ERROR;
    return result;
}

bool socket_server_c::listen(int32_t port, int32_t backlog, const char* host) {
    os_ipv4_t address;  // all zero: every local address
    if (!valid_port(port) || (host && !os_sock_resolve(host, &address))) return false;
    // Closing first lets listen be called again on the same object, which drops the earlier
    // socket.
    close();
    handle = os_sock_open();
    if (handle == socket_invalid) return false;
    if (!os_sock_bind(handle, address, uint16_t(port)) || !os_sock_listen(handle, backlog)) {
        close();
        return false;
    }
    return true;
}

OZMSDK_SOCKET socket_server_c::accept(std::unique_ptr<socket_c>* out, str_c* address, bool wait) {
    // A listening socket reads as ready once a connection is waiting, so accept does not block
    // after this.
    if (OZMSDK_SOCKET ready = wait_for(os_sock_wait_t::read, wait); ready != OZMSDK_SOCKET_DONE) return ready;
    os_ipv4_t peer;
    socket_handle_t accepted = os_sock_accept(handle, &peer);
    if (accepted == socket_invalid) return OZMSDK_SOCKET_ERROR;
    *out = std::make_unique<socket_c>(accepted);
    put_dotted(peer, address);
    return OZMSDK_SOCKET_DONE;
}

// After a listen on port 0 this reads back the port the system chose.
int32_t socket_server_c::port() const { return os_sock_local_port(handle); }
