/*
 * Tests the socket layer end to end over a loopback connection that the socket_pair_test fixture
 * provides as client, peer and server. It checks that values sent one way arrive intact and in
 * order, and that strings travel as a length followed by their bytes. It also checks time-outs and
 * late data, and that closed peers, used or out-of-range ports and refused connections show as
 * errors. The last bool passed to each send, receive, accept and connect is the wait flag the
 * tests vary. Tests without the fixture start WinSock themselves through winsock_scope.
 */
#include "foundation/socket.h"

#include "foundation/thread.h"
#include "testing/hang_guard.h"
#include "testing/socket_pair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>

namespace {

using socket_test = socket_pair_test;
using clock_type = std::chrono::steady_clock;

TEST_F(socket_test, values_cross_in_both_directions) {
    EXPECT_STREQ(peer_address.c_str(), "127.0.0.1");

    // Holds a NUL, 0xff and 0x7f, so a raw send must pass bytes as they stand and not stop at the
    // NUL.
    const char raw[3] = {'\0', '\xff', '\x7f'};
    ASSERT_EQ(client.send_int(-123456, false), OZMSDK_SOCKET_DONE);
    ASSERT_EQ(client.send_char('x', false), OZMSDK_SOCKET_DONE);
    ASSERT_EQ(client.send_string("hello", false), OZMSDK_SOCKET_DONE);
    ASSERT_EQ(client.send(raw, 3, false), OZMSDK_SOCKET_DONE);

    int32_t i = 0;
    char c = 0;
    char text[16];
    char bytes[3] = {};
    // Receives run in the order of the sends; each call must take exactly its own bytes for the
    // next one to line up.
    EXPECT_EQ(peer->recv_int(&i, false), OZMSDK_SOCKET_DONE);
    EXPECT_EQ(peer->recv_char(&c, false), OZMSDK_SOCKET_DONE);
    EXPECT_EQ(peer->recv_string(text, sizeof text, false), OZMSDK_SOCKET_DONE);
    EXPECT_EQ(peer->recv(bytes, 3, false), OZMSDK_SOCKET_DONE);
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(c, 'x');
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(std::memcmp(bytes, raw, 3), 0);

    // The accepted peer can send back over the same connection.
    ASSERT_EQ(peer->send_string("back", false), OZMSDK_SOCKET_DONE);
    EXPECT_EQ(client.recv_string(text, sizeof text, false), OZMSDK_SOCKET_DONE);
    EXPECT_STREQ(text, "back");
}

TEST_F(socket_test, an_empty_string_travels_as_its_length_alone) {
    ASSERT_EQ(client.send_string("", false), OZMSDK_SOCKET_DONE);
    ASSERT_EQ(client.send_char('z', false), OZMSDK_SOCKET_DONE);
    char raw[5];
    ASSERT_EQ(peer->recv(raw, 5, false), OZMSDK_SOCKET_DONE);
    // Four zero bytes are a length of zero in any byte order, and 'z' follows at once, so no
    // terminator is sent for an empty string.
    EXPECT_EQ(std::memcmp(raw, "\0\0\0\0z", 5), 0);

    ASSERT_EQ(client.send_string("", false), OZMSDK_SOCKET_DONE);
    // Preloaded so the check shows recv_string writes the empty result instead of leaving the old
    // text.
    char text[4] = "old";
    EXPECT_EQ(peer->recv_string(text, sizeof text, false), OZMSDK_SOCKET_DONE);
    EXPECT_STREQ(text, "");
}

TEST_F(socket_test, recv_string_refuses_lengths_its_buffer_cannot_hold) {
    constexpr int32_t capacity = 8;
    // Negative lengths, a length equal to capacity (no room for the NUL) and larger ones are all
    // refused; only the length is sent, so nothing is left in the stream for the next round.
    for (int32_t length : {-1, std::numeric_limits<int32_t>::min(), capacity, capacity + 1,
                           std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(length);
        ASSERT_EQ(client.send_int(length, false), OZMSDK_SOCKET_DONE);
        char buffer[capacity + 1];
        std::memset(buffer, '#', sizeof buffer);  // the last byte guards the end
        EXPECT_EQ(peer->recv_string(buffer, capacity, false), OZMSDK_SOCKET_ERROR);
        // Even on refusal the buffer is left as an empty string, and nothing is written past
        // capacity.
        EXPECT_EQ(buffer[0], '\0');
        EXPECT_EQ(buffer[capacity], '#');
    }

    // Seven characters plus the NUL fill all eight bytes, the largest length that is accepted.
    ASSERT_EQ(client.send_string("1234567", false), OZMSDK_SOCKET_DONE);
    char fits[capacity];
    EXPECT_EQ(peer->recv_string(fits, capacity, false), OZMSDK_SOCKET_DONE);
    EXPECT_STREQ(fits, "1234567");
}

TEST_F(socket_test, waits_with_a_time_out_end_with_the_time_out_result) {
    // Lower bounds only: a loaded machine may wake late, never early.
    // A system tick (16 ms on Windows) may cut a wait short.
    int32_t value = 0;
    peer->set_timeout(100);
    auto start = clock_type::now();
    EXPECT_EQ(peer->recv_int(&value, false), OZMSDK_SOCKET_TIMEOUT);
    EXPECT_GE(clock_type::now() - start, std::chrono::milliseconds(80));

    // No connection is pending, so accept must time out and leave the out pointer null.
    std::unique_ptr<socket_c> none;
    str_c address;
    server.set_timeout(100);
    start = clock_type::now();
    EXPECT_EQ(server.accept(&none, &address, false), OZMSDK_SOCKET_TIMEOUT);
    EXPECT_GE(clock_type::now() - start, std::chrono::milliseconds(80));
    EXPECT_EQ(none, nullptr);
}

// The data comes later than a wait with the time-out would have lasted: a
// correct wait takes it however late it comes.
TEST_F(socket_test, waits_without_limit_last_until_late_data_arrives) {
    // Data arrives at timeout + 50 ms: 50 ms after a zero time-out receive that skips the wait,
    // and 150 ms after a 100 ms one that waits; both must end with the value.
    struct {
        int32_t timeout;
        bool wait;
    } cases[] = {{0, false}, {100, true}};
    for (auto [timeout, wait] : cases) {
        SCOPED_TRACE(timeout);
        const int32_t late_ms = timeout + 50;
        std::thread late([this, late_ms] {
            sleep_ms(late_ms);
            client.send_int(42, false);
        });
        int32_t value = 0;
        peer->set_timeout(timeout);
        EXPECT_EQ(peer->recv_int(&value, wait), OZMSDK_SOCKET_DONE);
        // Joined before the value is checked, so the sender has finished writing.
        late.join();
        EXPECT_EQ(value, 42);
    }
}

TEST_F(socket_test, connect_without_wait_leaves_the_socket_blocking) {
    // A receive that skips the wait fails at once on a non-blocking socket
    // with nothing to read; a blocking one waits for the late int, however
    // late it comes.
    std::thread late([this] {
        sleep_ms(50);
        peer->send_int(7, false);
    });
    int32_t value = 0;
    // Reads through the raw handle, bypassing socket_c's wait; a result of 4 means the whole int
    // arrived in one call.
    int32_t got = os_sock_recv(client.get_handle(), &value, sizeof value);
    late.join();
    EXPECT_EQ(got, 4);
    EXPECT_EQ(value, 7);
}

TEST_F(socket_test, a_closed_peer_shows_as_an_error) {
    peer.reset();
    int32_t value = 0;
    // With the peer closed, a receive on the client must report an error.
    EXPECT_EQ(client.recv_int(&value, false), OZMSDK_SOCKET_ERROR);

    // The first sends may still be taken in; the connection's reset then
    // fails them, without ending the process.
    OZMSDK_SOCKET sent = OZMSDK_SOCKET_DONE;
    // Bounded by the hang guard's remaining time; the 10 ms pauses give the reset time to come
    // back.
    while (sent == OZMSDK_SOCKET_DONE && hang_guard_left_ms() > 0) {
        sent = client.send_int(1, false);
        if (sent == OZMSDK_SOCKET_DONE) sleep_ms(10);
    }
    EXPECT_EQ(sent, OZMSDK_SOCKET_ERROR);
}

TEST_F(socket_test, listen_refuses_a_port_in_use) {
    socket_server_c second;
    // Ports run from 0 to 65535, so -1 and 65536 are refused just like the port already taken.
    EXPECT_FALSE(second.listen(server.port(), 1, "127.0.0.1"));
    EXPECT_FALSE(second.listen(-1, 1, "127.0.0.1"));
    EXPECT_FALSE(second.listen(65536, 1, "127.0.0.1"));
}

TEST(socket_connect_test, a_connection_nobody_accepts_is_an_error) {
    winsock_scope winsock;
    ASSERT_TRUE(winsock.started);
    int32_t port = 0;
    {
        socket_server_c gone;
        ASSERT_TRUE(gone.listen(0, 1, "127.0.0.1"));
        port = gone.port();
    }
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait);
        socket_client_c client;
        // A waiting connect may not outlast the hang guard.
        client.set_timeout(hang_guard_left_ms());
        EXPECT_EQ(client.connect("127.0.0.1", port, wait), OZMSDK_SOCKET_ERROR);
    }
    socket_client_c client;
    EXPECT_EQ(client.connect("127.0.0.1", -1, false), OZMSDK_SOCKET_ERROR);
    EXPECT_EQ(client.connect("127.0.0.1", 65536, false), OZMSDK_SOCKET_ERROR);
    // A null host must give an error result.
    EXPECT_EQ(client.connect(nullptr, port, false), OZMSDK_SOCKET_ERROR);
}

TEST(socket_local_ip_test, is_a_dotted_address_or_empty) {
    winsock_scope winsock;
    ASSERT_TRUE(winsock.started);
    // Preloaded so that a call which writes nothing fails the check instead of passing as empty.
    str_c ip("unset");
    socket_c::get_local_ip(&ip);
    if (ip.empty()) return;
    unsigned part[4];
    char rest;
    ASSERT_EQ(std::sscanf(ip.c_str(), "%u.%u.%u.%u%c", &part[0], &part[1], &part[2], &part[3], &rest), 4) << ip.c_str();
    for (unsigned p : part) EXPECT_LE(p, 255u);
}

}  // namespace
