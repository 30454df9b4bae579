#pragma once
// Test support: a client connected to a server's accepted socket over the
// loopback address, on a port the system picks.

#include "foundation/socket.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/hang_guard.h"

// Sockets made before WinSock has started are invalid, so this comes first.
struct winsock_scope {
    winsock_scope() : started(socket_c::start_winsock()) {}
    ~winsock_scope() {
        if (started) socket_c::end_winsock();
    }
    bool started;
};

class socket_pair_test : public ::testing::Test {
protected:
    // Every wait of a pair ends with the test's hang guard: a fault fails a
    // test, never hangs it.
    void SetUp() override {
        const int32_t bound_ms = hang_guard_left_ms();
        ASSERT_TRUE(winsock.started);
        ASSERT_TRUE(server.listen(0, 1, "127.0.0.1"));
        server.set_timeout(bound_ms);
        client.set_timeout(bound_ms);
        ASSERT_EQ(client.connect("127.0.0.1", server.port(), false), OZMSDK_SOCKET_DONE);
        ASSERT_EQ(server.accept(&peer, &peer_address, false), OZMSDK_SOCKET_DONE);
        peer->set_timeout(bound_ms);
    }

    winsock_scope winsock;
    socket_server_c server;
    socket_client_c client;
    std::unique_ptr<socket_c> peer;  // the server's end of the connection
    str_c peer_address;
};
