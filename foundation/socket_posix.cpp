/*
 * Implements the os_sock_* layer over BSD sockets. A handle is the file descriptor itself, and
 * address_of builds each sockaddr_in. Blocking calls retry after EINTR. Waits use poll against one
 * fixed deadline, so interruptions do not stretch the limit.
 */
#include "foundation/socket_os.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// The handle holds the descriptor that os_sock_open got from socket.
int fd_of(socket_handle_t s) { return int(s); }

// The address bytes are already in network order and are copied as they are; only the port needs
// htons.
sockaddr_in address_of(os_ipv4_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    std::memcpy(&a.sin_addr, address.bytes, 4);
    return a;
}

// A peer that closed must show as a failed send, not end the process.
#ifdef MSG_NOSIGNAL
constexpr int send_flags = MSG_NOSIGNAL;
#else
// Without MSG_NOSIGNAL the send flags are 0.
constexpr int send_flags = 0;
#endif

}  // namespace

bool os_sock_startup() { return true; }

void os_sock_cleanup() {}

socket_handle_t os_sock_open() {
    int fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return fd < 0 ? socket_invalid : socket_handle_t(fd);
}

void os_sock_close(socket_handle_t s) {
    if (s != socket_invalid) close(fd_of(s));
}

int os_sock_wait(socket_handle_t s, os_sock_wait_t what, int32_t limit_ms) {
    // poll rather than select: a descriptor above FD_SETSIZE would overrun an fd_set.
    if (s == socket_invalid) return -1;
    // Waits for a connect use POLLOUT, because a connecting socket turns writable once its connect
    // ends.
    pollfd p{fd_of(s), short(what == os_sock_wait_t::read ? POLLIN : POLLOUT), 0};
    using clock = std::chrono::steady_clock;
    // The deadline is fixed once, so each retry after EINTR waits only for what is left. A
    // negative limit ignores it.
    auto deadline = clock::now() + std::chrono::milliseconds(limit_ms < 0 ? 0 : limit_ms);
    for (;;) {
        int left = -1;
        if (limit_ms >= 0) {
            // Rounding up makes 0.3 ms left into 1, so poll does not return a time-out before the
            // deadline.
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
            left = ms < 0 ? 0 : int(ms);
        }
        int r = poll(&p, 1, left);
        if (r < 0 && errno == EINTR) continue;  // a signal is no reason to give up the wait
        // POLLNVAL marks a descriptor that is not open, which counts as a failed wait rather than
        // a ready one.
        if (r > 0 && (p.revents & POLLNVAL)) return -1;
        return r;
    }
}

int32_t os_sock_send(socket_handle_t s, const void* bytes, int32_t n) {
    ssize_t r;
    // Only EINTR is retried; any other failure comes back negative.
    do r = send(fd_of(s), bytes, size_t(n), send_flags);
    while (r < 0 && errno == EINTR);
    return int32_t(r);
}

int32_t os_sock_recv(socket_handle_t s, void* bytes, int32_t n) {
    ssize_t r;
    do r = recv(fd_of(s), bytes, size_t(n), 0);
    while (r < 0 && errno == EINTR);
    return int32_t(r);
}

bool os_sock_set_blocking(socket_handle_t s, bool blocking) {
    int flags = fcntl(fd_of(s), F_GETFL, 0);
    if (flags < 0) return false;
    // Only O_NONBLOCK changes; the other status flags are kept.
    flags = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    return fcntl(fd_of(s), F_SETFL, flags) == 0;
}

os_sock_connect_t os_sock_connect(socket_handle_t s, os_ipv4_t address, uint16_t port) {
    sockaddr_in a = address_of(address, port);
    if (connect(fd_of(s), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return os_sock_connect_t::done;
    // Any errno other than EINPROGRESS means the connect failed.
    return errno == EINPROGRESS ? os_sock_connect_t::pending : os_sock_connect_t::failed;
}

int os_sock_pending_error(socket_handle_t s) {
    int error = 0;
    socklen_t size = sizeof error;
    // A failing getsockopt reports errno or -1, never 0, which would read as connected.
    if (getsockopt(fd_of(s), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno ? errno : -1;
    return error;
}

bool os_sock_bind(socket_handle_t s, os_ipv4_t address, uint16_t port) {
    sockaddr_in a = address_of(address, port);
    return bind(fd_of(s), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

bool os_sock_listen(socket_handle_t s, int32_t backlog) { return listen(fd_of(s), backlog) == 0; }

socket_handle_t os_sock_accept(socket_handle_t s, os_ipv4_t* peer) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    int fd;
    do fd = accept(fd_of(s), reinterpret_cast<sockaddr*>(&a), &size);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return socket_invalid;
    std::memcpy(peer->bytes, &a.sin_addr, 4);
    return socket_handle_t(fd);
}

int32_t os_sock_local_port(socket_handle_t s) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (getsockname(fd_of(s), reinterpret_cast<sockaddr*>(&a), &size) != 0 || a.sin_family != AF_INET) return -1;
    return ntohs(a.sin_port);
}

bool os_sock_resolve(const char* host, os_ipv4_t* out) {
    // getaddrinfo, unlike gethostbyname, is safe on several threads at once.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The hints ask for IPv4 stream results only, and only the first is used.
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    // The address is copied before freeaddrinfo frees ai_addr.
    std::memcpy(out->bytes, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, 4);
    freeaddrinfo(found);
    return true;
}

bool os_sock_host_name(char* out, int32_t capacity) {
    // A capacity below 1 would leave no byte for the terminator.
    if (capacity < 1 || gethostname(out, size_t(capacity)) != 0) return false;
    out[capacity - 1] = 0;  // a name that was cut need not be terminated
    return true;
}
