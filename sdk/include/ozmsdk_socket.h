#pragma once
// TCP connections: a connected socket, a client that connects, a server
// that listens and accepts, and a framed message (a 16-byte header of code,
// version, payload length and payload byte sum, then the payload). Every
// wait is bounded by the socket's time-out (0: no limit) unless the call
// says wait; every transfer answers an OZMSDK_SOCKET. start_winsock comes
// before the first socket is made.
//
// Lengths that come from the peer are checked against the caller's buffer
// and against the message's own size: a text that would not fit, or a
// negative length, is an OZMSDK_SOCKET_ERROR or a false result.

#include "foundation/socket_result.h"
#include "ozmsdk_wrapper.h"

class OZMSDK_API ozmsdk_socket_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_socket_c();  // holds no connection until create
    ~ozmsdk_socket_c() override;  // frees nothing: destroy does

    static bool start_winsock();
    static void end_winsock();
    // The local host name's first address, dotted, into out (out_size
    // bytes); an empty text and false when it cannot be found.
    static bool get_local_ip(char* out, int out_size);

    // Takes over a socket of the library (a server's accept does this).
    void create(void* socket);
    void set_timeout(int milliseconds);

    OZMSDK_SOCKET send(const void* data, int length, bool wait);
    OZMSDK_SOCKET recv(void* buffer, int length, bool wait);
    OZMSDK_SOCKET send_int(int n, bool wait);
    OZMSDK_SOCKET recv_int(int* out, bool wait);
    OZMSDK_SOCKET send_char(char c, bool wait);
    OZMSDK_SOCKET recv_char(char* out, bool wait);
    // The text's length as 4 bytes, then its bytes.
    OZMSDK_SOCKET send_string(const char* text, bool wait);
    // A 4-byte length n, then n bytes, terminated in buffer, which holds
    // size bytes: n must be at least 0 and below size.
    OZMSDK_SOCKET recv_string(char* buffer, int size, bool wait);

    void close();
    void destroy();  // deletes the library's socket, which closes it
};

class OZMSDK_API ozmsdk_socket_client_c : public ozmsdk_socket_c {
public:
    ozmsdk_socket_client_c();  // a new TCP socket
    ~ozmsdk_socket_client_c() override;
    ozmsdk_socket_client_c(const ozmsdk_socket_client_c&) = delete;
    ozmsdk_socket_client_c& operator=(const ozmsdk_socket_client_c&) = delete;

    // Host by name or dotted address; a host that cannot be resolved is an
    // OZMSDK_SOCKET_ERROR at once. Without wait the connection is waited
    // for with the time-out.
    OZMSDK_SOCKET connect(const char* host, int port, bool wait);
};

class OZMSDK_API ozmsdk_socket_server_c : public ozmsdk_socket_c {
public:
    ozmsdk_socket_server_c();
    ~ozmsdk_socket_server_c() override;
    ozmsdk_socket_server_c(const ozmsdk_socket_server_c&) = delete;
    ozmsdk_socket_server_c& operator=(const ozmsdk_socket_server_c&) = delete;

    // Binds a new socket to the port, on every local address or on the
    // given host's only ("127.0.0.1" keeps it on this machine), and listens
    // with a backlog of 1; port 0 takes a free one (see port).
    bool listen(int port, const char* host = nullptr);
    int port();
    // Always gives a new socket object in *out, holding the connection or,
    // on a time-out or error, nothing; the peer's dotted address goes into
    // address (address_size bytes), empty on failure. Each such socket ends
    // with finish.
    OZMSDK_SOCKET accept(ozmsdk_socket_c** out, char* address, int address_size, bool wait);
    // Closes the socket's connection and deletes the socket object.
    void finish(ozmsdk_socket_c* socket);
};

class OZMSDK_API ozmsdk_socket_msg_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_socket_msg_c();  // empty: to receive into
    ozmsdk_socket_msg_c(int code, int version);  // a header: to fill and send
    ~ozmsdk_socket_msg_c() override;
    ozmsdk_socket_msg_c(const ozmsdk_socket_msg_c&) = delete;
    ozmsdk_socket_msg_c& operator=(const ozmsdk_socket_msg_c&) = delete;

    void add_int(int n);
    void add_char(char c);
    void add_string(const char* text);  // its length as 4 bytes, then its bytes
    void add(const void* data, int length);
    // Writes the payload's length and byte sum into the header; after the
    // last add and before send.
    void validate();

    bool send(ozmsdk_socket_c* socket, bool wait);
    // False on any failed transfer and when the payload's sum does not
    // match the header's (the message then holds the header only).
    bool recv(ozmsdk_socket_c* socket, bool wait);

    int code();
    int version();
    // The whole message as it travels: header and payload.
    int size();
    const void* buf();

    // Read the payload from the front, moving on: false, moving nothing,
    // when the value does not lie wholly within the message or a text
    // would not fit size bytes with its terminator.
    bool get_int(int* out);
    bool get_char(char* out);
    bool get(void* buffer, int length);
    bool get_string(char* buffer, int size);
};
