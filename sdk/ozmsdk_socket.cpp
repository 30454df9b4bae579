/*
 * Puts the library's socket_c family behind the SDK socket, client and server classes, and each of
 * them keeps its socket_c in internal. Transfers go through transfer(), which runs the body under
 * sdk_guarded only when a socket is held. The client and server constructors create their socket
 * under sdk_guarded and release it with destroy() in their destructors. A plain socket gets its
 * connection through create(), as accept() does, and finish() destroys and deletes it.
 */
#include "ozmsdk_socket.h"

#include "foundation/socket.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_text.h"

// A socket object keeps its library socket as a socket_c pointer, also for
// the client and server kinds, so that every operation may read it so.

namespace {

// A null internal stays null, which is how callers tell that a socket holds nothing.
socket_c* held_socket(void* internal) { return static_cast<socket_c*>(internal); }

// A socket that holds no connection answers every transfer with an error.
template <typename F>
OZMSDK_SOCKET transfer(void* internal, F&& body) {
    socket_c* socket = held_socket(internal);
    if (!socket) return OZMSDK_SOCKET_ERROR;
    // OZMSDK_SOCKET_ERROR is passed as sdk_guarded's fallback result for the body.
    return sdk_guarded(OZMSDK_SOCKET_ERROR, [&] { return body(*socket); });
}

}  // namespace

ozmsdk_socket_c::ozmsdk_socket_c() = default;

ozmsdk_socket_c::~ozmsdk_socket_c() = default;

bool ozmsdk_socket_c::start_winsock() { return socket_c::start_winsock(); }

void ozmsdk_socket_c::end_winsock() { socket_c::end_winsock(); }

bool ozmsdk_socket_c::get_local_ip(char* out, int out_size) {
    return sdk_guarded(false, [&] {
        str_c address;
        socket_c::get_local_ip(&address);
        // The copy runs before the emptiness check, so out is filled even when the address is
        // empty and the call returns false.
        return sdk_copy_text(address.c_str(), out, out_size) && !address.empty();
    });
}

// Takes the given socket_c as this object's connection; destroy() later deletes it.
void ozmsdk_socket_c::create(void* socket) { internal = socket; }

void ozmsdk_socket_c::set_timeout(int milliseconds) {
    if (socket_c* socket = held_socket(internal)) socket->set_timeout(milliseconds);
}

OZMSDK_SOCKET ozmsdk_socket_c::send(const void* data, int length, bool wait) {
    // A null buffer is refused only when bytes are asked for; with length 0 the call still reaches
    // the socket.
    if (!data && length > 0) return OZMSDK_SOCKET_ERROR;
    return transfer(internal, [&](socket_c& s) { return s.send(data, length, wait); });
}

OZMSDK_SOCKET ozmsdk_socket_c::recv(void* buffer, int length, bool wait) {
    if (!buffer && length > 0) return OZMSDK_SOCKET_ERROR;
    return transfer(internal, [&](socket_c& s) { return s.recv(buffer, length, wait); });
}

OZMSDK_SOCKET ozmsdk_socket_c::send_int(int n, bool wait) {
    return transfer(internal, [&](socket_c& s) { return s.send_int(n, wait); });
}

OZMSDK_SOCKET ozmsdk_socket_c::recv_int(int* out, bool wait) {
    if (!out) return OZMSDK_SOCKET_ERROR;
    return transfer(internal, [&](socket_c& s) { return s.recv_int(out, wait); });
}

OZMSDK_SOCKET ozmsdk_socket_c::send_char(char c, bool wait) {
    return transfer(internal, [&](socket_c& s) { return s.send_char(c, wait); });
}

OZMSDK_SOCKET ozmsdk_socket_c::recv_char(char* out, bool wait) {
    if (!out) return OZMSDK_SOCKET_ERROR;
    return transfer(internal, [&](socket_c& s) { return s.recv_char(out, wait); });
}

OZMSDK_SOCKET ozmsdk_socket_c::send_string(const char* text, bool wait) {
    return transfer(internal, [&](socket_c& s) { return s.send_string(text, wait); });
}

OZMSDK_SOCKET ozmsdk_socket_c::recv_string(char* buffer, int size, bool wait) {
    if (!buffer || size <= 0) return OZMSDK_SOCKET_ERROR;
    // The buffer is cleared first, so a refused or failed read leaves an empty text, as the tests
    // expect of a buffer that held "x".
    buffer[0] = '\0';
    return transfer(internal, [&](socket_c& s) { return s.recv_string(buffer, size, wait); });
}

void ozmsdk_socket_c::close() {
    if (socket_c* socket = held_socket(internal)) socket->close();
}

void ozmsdk_socket_c::destroy() {
    // After the pointer is nulled, a repeated destroy() deletes nothing and later transfers return
    // OZMSDK_SOCKET_ERROR.
    delete held_socket(internal);
    internal = nullptr;
}

ozmsdk_socket_client_c::ozmsdk_socket_client_c() {
    // If sdk_guarded gives its null fallback, internal stays null and every transfer on this
    // client returns an error.
    internal =
        static_cast<socket_c*>(sdk_guarded(static_cast<socket_client_c*>(nullptr), [] { return new socket_client_c; }));
}

ozmsdk_socket_client_c::~ozmsdk_socket_client_c() { destroy(); }

OZMSDK_SOCKET ozmsdk_socket_client_c::connect(const char* host, int port, bool wait) {
    // The downcast relies on internal still holding the socket_client_c made by the constructor.
    return transfer(internal, [&](socket_c& s) { return static_cast<socket_client_c&>(s).connect(host, port, wait); });
}

ozmsdk_socket_server_c::ozmsdk_socket_server_c() {
    internal =
        static_cast<socket_c*>(sdk_guarded(static_cast<socket_server_c*>(nullptr), [] { return new socket_server_c; }));
}

ozmsdk_socket_server_c::~ozmsdk_socket_server_c() { destroy(); }

bool ozmsdk_socket_server_c::listen(int port, const char* host) {
    socket_c* socket = held_socket(internal);
    // With no socket held, listen returns false without reaching the library.
    return socket && sdk_guarded(false, [&] { return static_cast<socket_server_c*>(socket)->listen(port, 1, host); });
}

int ozmsdk_socket_server_c::port() {
    socket_c* socket = held_socket(internal);
    // Gives 0 when no socket is held.
    return socket ? static_cast<socket_server_c*>(socket)->port() : 0;
}

OZMSDK_SOCKET ozmsdk_socket_server_c::accept(ozmsdk_socket_c** out, char* address, int address_size, bool wait) {
    // The address is cleared before anything else, so every failing path leaves an empty text.
    sdk_copy_text("", address, address_size);
    if (!out) return OZMSDK_SOCKET_ERROR;
    *out = nullptr;
    return sdk_guarded(OZMSDK_SOCKET_ERROR, [&] {
        // *out gets a fresh socket even on failure or timeout, so the caller must pass it to
        // finish() whatever the result.
        auto* accepted = new ozmsdk_socket_c;
        *out = accepted;
        socket_c* socket = held_socket(internal);
        if (!socket) return OZMSDK_SOCKET_ERROR;
        std::unique_ptr<socket_c> connection;
        str_c peer;
        OZMSDK_SOCKET result = static_cast<socket_server_c*>(socket)->accept(&connection, &peer, wait);
        if (result != OZMSDK_SOCKET_DONE) return result;
        // release() hands ownership from the unique_ptr to the accepted socket, which deletes it
        // in destroy().
        accepted->create(connection.release());
        sdk_copy_text(peer.c_str(), address, address_size);
        return OZMSDK_SOCKET_DONE;
    });
}

void ozmsdk_socket_server_c::finish(ozmsdk_socket_c* socket) {
    // A null socket is ignored. Otherwise its connection is destroyed before the wrapper itself is
    // deleted.
    if (!socket) return;
    socket->destroy();
    delete socket;
}
