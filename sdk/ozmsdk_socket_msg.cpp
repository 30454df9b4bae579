/*
 * Wraps a socket_msg_c kept in internal. The add_* calls append values under sdk_guarded, and
 * validate() finishes the message. send() and recv() move the message over the socket_c that
 * sdk_unwrap takes from an SDK socket. The get_* calls read values back in the order they were
 * added. The getters refuse null outputs before they reach the message, and size() and buf()
 * expose its data array.
 */
#include "foundation/socket_msg.h"
#include "ozmsdk_socket.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_unwrap.h"

namespace {

socket_msg_c& held_socket_msg(void* internal) { return *static_cast<socket_msg_c*>(internal); }

}  // namespace

ozmsdk_socket_msg_c::ozmsdk_socket_msg_c() { internal = new socket_msg_c; }

ozmsdk_socket_msg_c::ozmsdk_socket_msg_c(int code, int version) { internal = new socket_msg_c(code, version); }

ozmsdk_socket_msg_c::~ozmsdk_socket_msg_c() { delete &held_socket_msg(internal); }

void ozmsdk_socket_msg_c::add_int(int n) {
    sdk_guarded([&] { held_socket_msg(internal).add_int(n); });
}

void ozmsdk_socket_msg_c::add_char(char c) {
    sdk_guarded([&] { held_socket_msg(internal).add_char(c); });
}

void ozmsdk_socket_msg_c::add_string(const char* text) {
    sdk_guarded([&] { held_socket_msg(internal).add_string(text); });
}

void ozmsdk_socket_msg_c::add(const void* data, int length) {
    // A null pointer or a non-positive length adds nothing and reports nothing.
    if (!data || length <= 0) return;
    sdk_guarded([&] { held_socket_msg(internal).add(data, length); });
}

void ozmsdk_socket_msg_c::validate() { held_socket_msg(internal).validate(); }

bool ozmsdk_socket_msg_c::send(ozmsdk_socket_c* socket, bool wait) {
    // A null SDK socket, or one holding no connection, gives false without touching the message.
    socket_c* connection = sdk_unwrap<socket_c>(socket);
    return connection && sdk_guarded(false, [&] { return held_socket_msg(internal).send(*connection, wait); });
}

bool ozmsdk_socket_msg_c::recv(ozmsdk_socket_c* socket, bool wait) {
    socket_c* connection = sdk_unwrap<socket_c>(socket);
    return connection && sdk_guarded(false, [&] { return held_socket_msg(internal).recv(*connection, wait); });
}

int ozmsdk_socket_msg_c::code() { return held_socket_msg(internal).code(); }

int ozmsdk_socket_msg_c::version() { return held_socket_msg(internal).version(); }

int ozmsdk_socket_msg_c::size() { return held_socket_msg(internal).data().cnt(); }

const void* ozmsdk_socket_msg_c::buf() { return held_socket_msg(internal).data().buf(); }

// A null out pointer short-circuits to false before the message is read.
bool ozmsdk_socket_msg_c::get_int(int* out) { return out && held_socket_msg(internal).get_int(out); }

bool ozmsdk_socket_msg_c::get_char(char* out) { return out && held_socket_msg(internal).get_char(out); }

bool ozmsdk_socket_msg_c::get(void* buffer, int length) {
    // A null buffer is allowed only for a zero-length read.
    return (buffer || length == 0) && held_socket_msg(internal).get(buffer, length);
}

bool ozmsdk_socket_msg_c::get_string(char* buffer, int size) {
    return buffer && size > 0 && held_socket_msg(internal).get_string(buffer, size);
}
