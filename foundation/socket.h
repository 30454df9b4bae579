#pragma once
// TCP sockets over IPv4 whose every wait is bounded by the socket's time-out.
// Values travel in the machine's byte order: an int as 4 bytes, a char as 1,
// a string as its int length and then its bytes without a terminator.

#include "foundation/socket_os.h"
#include "foundation/socket_result.h"
#include "foundation/str.h"

#include <cstdint>
#include <memory>

class socket_c {
public:
    socket_c();  // a new TCP stream socket
    explicit socket_c(socket_handle_t handle);  // takes over an accepted connection
    socket_c(const socket_c&) = delete;
    socket_c& operator=(const socket_c&) = delete;
    virtual ~socket_c();

    // Limit of each single wait; 0 waits without limit.
    void set_timeout(int32_t milliseconds) { timeout = milliseconds; }

    // With wait true a transfer waits without limit whatever the time-out.
    // A transfer in pieces waits for each piece on its own.
    OZMSDK_SOCKET send(const void* bytes, int32_t n, bool wait);
    OZMSDK_SOCKET send_int(int32_t value, bool wait);
    OZMSDK_SOCKET send_char(char value, bool wait);
    OZMSDK_SOCKET send_string(const char* text, bool wait);

    OZMSDK_SOCKET recv(void* buffer, int32_t n, bool wait);
    OZMSDK_SOCKET recv_int(int32_t* out, bool wait);
    OZMSDK_SOCKET recv_char(char* out, bool wait);
    // Receives a string and terminates it. The length comes from the peer:
    // one that does not leave room for the terminator within capacity is
    // refused with OZMSDK_SOCKET_ERROR and an empty text, and the string's
    // bytes stay unread, so the connection is of no further use.
    OZMSDK_SOCKET recv_string(char* buffer, int32_t capacity, bool wait);

    void close();
    socket_handle_t get_handle() const { return handle; }

    // Around every use of sockets in a process; nothing to do off Windows.
    static bool start_winsock();
    static void end_winsock();
    // Dotted address of the local host name's first address; empty when the
    // name or its address cannot be found.
    static void get_local_ip(str_c* out);

protected:
    // Readiness of this socket, waited for as the flag and time-out say.
    OZMSDK_SOCKET wait_for(os_sock_wait_t what, bool wait);

    socket_handle_t handle;
    int32_t timeout = 0;
};

class socket_client_c : public socket_c {
public:
    OZMSDK_SOCKET connect(const char* host, int32_t port, bool wait);
};

class socket_server_c : public socket_c {
public:
    // Binds a fresh socket to the port, on every local address or on the
    // given host's only; port 0 takes a free one (see port).
    bool listen(int32_t port, int32_t backlog, const char* host = nullptr);
    // The new connection is the caller's; its peer's dotted address replaces
    // the address text.
    OZMSDK_SOCKET accept(std::unique_ptr<socket_c>* out, str_c* address, bool wait);
    // The port listened on, once listen has succeeded.
    int32_t port() const;
};
