#pragma once
// The thin layer between the sockets and the system: WinSock through wsock32
// (socket_win32.cpp) or BSD sockets (socket_posix.cpp). Everything here is
// TCP over IPv4 on blocking sockets unless switched.

#include <cstdint>

// Wide enough for a WinSock SOCKET and a POSIX descriptor alike.
using socket_handle_t = uintptr_t;
inline constexpr socket_handle_t socket_invalid = ~socket_handle_t(0);

// An IPv4 address in network order, as it travels.
struct os_ipv4_t {
    uint8_t bytes[4] = {};
};

// Starts WinSock asking for version 2.0; nothing to start elsewhere.
bool os_sock_startup();
void os_sock_cleanup();

socket_handle_t os_sock_open();  // socket_invalid when it fails
void os_sock_close(socket_handle_t s);

enum class os_sock_wait_t { read, write, connect };
// Waits until the socket can be read, written, or its pending connect has
// ended either way. > 0 ready, 0 the limit ran out, < 0 the wait failed.
// A negative limit waits without limit.
int os_sock_wait(socket_handle_t s, os_sock_wait_t what, int32_t limit_ms);

// One send or receive of at most n bytes: the count moved, or 0 or less
// when it failed or the peer has closed the connection.
int32_t os_sock_send(socket_handle_t s, const void* bytes, int32_t n);
int32_t os_sock_recv(socket_handle_t s, void* bytes, int32_t n);

bool os_sock_set_blocking(socket_handle_t s, bool blocking);

enum class os_sock_connect_t { done, pending, failed };
// On a non-blocking socket a connect that has begun reports pending.
os_sock_connect_t os_sock_connect(socket_handle_t s, os_ipv4_t address, uint16_t port);
// The error a pending connect ended with; 0 when it connected.
int os_sock_pending_error(socket_handle_t s);

bool os_sock_bind(socket_handle_t s, os_ipv4_t address, uint16_t port);
bool os_sock_listen(socket_handle_t s, int32_t backlog);
socket_handle_t os_sock_accept(socket_handle_t s, os_ipv4_t* peer);
// The port the socket is bound to; -1 when it is not known.
int32_t os_sock_local_port(socket_handle_t s);

// The host's first IPv4 address; dotted addresses are taken as they are.
bool os_sock_resolve(const char* host, os_ipv4_t* out);
// This machine's host name, terminated within capacity.
bool os_sock_host_name(char* out, int32_t capacity);
