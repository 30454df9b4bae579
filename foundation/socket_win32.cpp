/*
 * Implements the os_sock_* calls on WinSock for IPv4 TCP only, with addresses passed as four bytes
 * and ports converted with htons and ntohs. Most calls return what the WinSock function returns,
 * so callers check results against WinSock's values. A non-blocking connect reports pending and is
 * completed through os_sock_wait with the connect kind, then os_sock_pending_error.
 * os_sock_startup must succeed before the other calls.
 */
#include "foundation/socket_os.h"

#include <winsock2.h>

#include <cstring>
#include <type_traits>

// Handles pass straight through to WinSock, so the portable handle type and invalid value must
// equal WinSock's.
static_assert(std::is_same_v<SOCKET, socket_handle_t> && INVALID_SOCKET == socket_invalid);

namespace {

// Builds the address for bind and connect; the port goes to network byte order, while the four
// address bytes are copied as they stand.
sockaddr_in address_of(os_ipv4_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    std::memcpy(&a.sin_addr, address.bytes, 4);
    return a;
}

}  // namespace

// Asks for WinSock 2.0 and is true only when WSAStartup succeeds; each success is paired with one
// os_sock_cleanup.
bool os_sock_startup() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 0), &data) == 0;
}

void os_sock_cleanup() { WSACleanup(); }

socket_handle_t os_sock_open() { return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP); }

// An invalid handle is skipped, so closing a socket that failed to open does nothing.
void os_sock_close(socket_handle_t s) {
    if (s != socket_invalid) closesocket(s);
}

// Returns select's count: positive when ready (or failed, for connect), 0 when the limit passes,
// and -1 on error or an invalid handle. A negative limit waits without end; 1500 ms becomes 1 s
// and 500000 µs.
int os_sock_wait(socket_handle_t s, os_sock_wait_t what, int32_t limit_ms) {
    if (s == socket_invalid) return -1;
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    // WinSock reports a refused connect only among the exceptions, never
    // as writable: without them such a wait would last its whole limit.
    if (what == os_sock_wait_t::connect) FD_SET(s, &failed);
    timeval limit{limit_ms / 1000, (limit_ms % 1000) * 1000};
    bool reading = what == os_sock_wait_t::read;
    // WinSock ignores select's first argument; read waits use the read set, and the others use the
    // write set.
    return select(0, reading ? &ready : nullptr, reading ? nullptr : &ready, &failed, limit_ms < 0 ? nullptr : &limit);
}

int32_t os_sock_send(socket_handle_t s, const void* bytes, int32_t n) {
    return send(s, static_cast<const char*>(bytes), n, 0);
}

int32_t os_sock_recv(socket_handle_t s, void* bytes, int32_t n) { return recv(s, static_cast<char*>(bytes), n, 0); }

bool os_sock_set_blocking(socket_handle_t s, bool blocking) {
    // FIONBIO takes the opposite sense: 1 turns non-blocking mode on.
    u_long non_blocking = blocking ? 0 : 1;
    return ioctlsocket(s, FIONBIO, &non_blocking) == 0;
}

os_sock_connect_t os_sock_connect(socket_handle_t s, os_ipv4_t address, uint16_t port) {
    sockaddr_in a = address_of(address, port);
    if (connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return os_sock_connect_t::done;
    // WSAEWOULDBLOCK means a non-blocking connect has started; any other error fails it at once.
    return WSAGetLastError() == WSAEWOULDBLOCK ? os_sock_connect_t::pending : os_sock_connect_t::failed;
}

// After a connect wait, this tells whether the connect succeeded (0) or failed; if the option
// cannot be read, that failure's code is returned instead.
int os_sock_pending_error(socket_handle_t s) {
    int error = 0;
    int size = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) return WSAGetLastError();
    return error;
}

bool os_sock_bind(socket_handle_t s, os_ipv4_t address, uint16_t port) {
    sockaddr_in a = address_of(address, port);
    return bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

bool os_sock_listen(socket_handle_t s, int32_t backlog) { return listen(s, backlog) == 0; }

// peer must point to storage; it is written only when a connection was accepted.
socket_handle_t os_sock_accept(socket_handle_t s, os_ipv4_t* peer) {
    sockaddr_in a{};
    int size = sizeof a;
    SOCKET accepted = accept(s, reinterpret_cast<sockaddr*>(&a), &size);
    if (accepted != INVALID_SOCKET) std::memcpy(peer->bytes, &a.sin_addr, 4);
    return accepted;
}

// Gives -1 when the name cannot be read or is not IPv4; after a bind to port 0 it gives the port
// the system chose.
int32_t os_sock_local_port(socket_handle_t s) {
    sockaddr_in a{};
    int size = sizeof a;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) != 0 || a.sin_family != AF_INET) return -1;
    return ntohs(a.sin_port);
}

// Takes only the host's first IPv4 address; false for unknown hosts or results that are not IPv4.
bool os_sock_resolve(const char* host, os_ipv4_t* out) {
    hostent* found = gethostbyname(host);
    if (!found || found->h_addrtype != AF_INET || !found->h_addr_list[0]) return false;
    std::memcpy(out->bytes, found->h_addr_list[0], 4);
    return true;
}

bool os_sock_host_name(char* out, int32_t capacity) {
    if (capacity < 1 || gethostname(out, capacity) != 0) return false;
    // The last byte is forced to NUL, so out always ends within capacity.
    out[capacity - 1] = 0;
    return true;
}
