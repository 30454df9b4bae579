/*
 * Tests socket_msg_c: the exact bytes and sum of a built message, reads that stop at the end of
 * the bytes, and strings refused for their length. Exchanges run over the client and peer of
 * socket_pair_test and cover tampered payloads, out-of-range lengths and the longest allowed
 * payload. The expected byte arrays take the machine's byte order to be little-endian.
 */
#include "foundation/socket_msg.h"

#include "testing/hang_guard.h"
#include "testing/socket_pair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Copies the bytes so that whole messages compare as vectors.
std::vector<unsigned char> bytes_of(const socket_msg_c& msg) {
    const auto* p = static_cast<const unsigned char*>(msg.data().buf());
    return std::vector<unsigned char>(p, p + msg.data().cnt());
}

TEST(socket_msg_test, a_validated_message_holds_header_and_payload) {
    socket_msg_c msg(7, 1);
    msg.add_int(5);
    msg.add_string("abc");
    msg.validate();
    // Length 11, byte sum 5 + 3 + 97 + 98 + 99 = 302.
    std::vector<unsigned char> expected = {7, 0, 0, 0, 1, 0, 0, 0, 11, 0, 0, 0, 0x2e, 0x01, 0, 0,
                                           5, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
    // 302 is 0x12E, so its low byte 0x2e comes first.
    EXPECT_EQ(bytes_of(msg), expected);
    EXPECT_EQ(msg.code(), 7);
    EXPECT_EQ(msg.version(), 1);
}

TEST(socket_msg_test, the_byte_sum_takes_bytes_as_unsigned) {
    socket_msg_c msg(0, 0);
    msg.add_char('\xff');
    msg.add_char('\x80');
    msg.validate();
    socket_msg_header_t header;
    std::memcpy(&header, msg.data().buf(), sizeof header);
    EXPECT_EQ(header.length, 2);
    // Taken as signed chars, the two bytes would sum to -1 + -128.
    EXPECT_EQ(header.sum, 255 + 128);
}

TEST(socket_msg_test, reads_never_pass_the_end_of_the_bytes) {
    socket_msg_c msg(1, 1);
    msg.add_int(100);  // a string length with one byte behind it
    msg.add_char('c');
    char out[200] = "old";
    // The length 100 fits the capacity of 200, but only one byte follows it.
    EXPECT_FALSE(msg.get_string(out, sizeof out));
    EXPECT_STREQ(out, "");

    int32_t i = 0;
    char c = 0;
    // A negative count is refused.
    EXPECT_FALSE(msg.get(out, -1));
    EXPECT_TRUE(msg.get_int(&i));  // the refusal kept the read position
    EXPECT_EQ(i, 100);
    // One byte is left, and an int needs 4.
    EXPECT_FALSE(msg.get_int(&i));
    EXPECT_TRUE(msg.get_char(&c));
    EXPECT_EQ(c, 'c');
    EXPECT_FALSE(msg.get_char(&c));

    socket_msg_c empty;
    EXPECT_EQ(empty.code(), 0);
    EXPECT_EQ(empty.version(), 0);
    // Position starts at 16, past a count of 0, so even an empty read is refused.
    EXPECT_FALSE(empty.get(out, 0));
    EXPECT_FALSE(empty.get_char(&c));
}

TEST(socket_msg_test, get_string_refuses_what_its_buffer_cannot_hold) {
    socket_msg_c msg(1, 1);
    msg.add_string("abcdef");
    msg.add_int(-5);
    msg.add_char('x');
    char out[8];
    // "abcdef" needs 7 bytes with its terminator: a capacity of 6 is refused, and 7 fits exactly.
    EXPECT_FALSE(msg.get_string(out, 6));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(msg.get_string(out, 7));
    EXPECT_STREQ(out, "abcdef");
    EXPECT_FALSE(msg.get_string(out, sizeof out));  // a negative length
}

using socket_msg_exchange_test = socket_pair_test;

TEST_F(socket_msg_exchange_test, a_message_crosses_and_reads_back_in_order) {
    const char raw[3] = {1, 2, 3};
    socket_msg_c sent(42, 3);
    sent.add_int(-9);
    sent.add_char('q');
    sent.add_string("text");
    sent.add(raw, 3);
    sent.validate();
    // Validation comes before the send, so the receiver's sum check passes.
    ASSERT_TRUE(sent.send(client, false));

    socket_msg_c got;
    ASSERT_TRUE(got.recv(*peer, false));
    // The copy matches the sent message byte for byte, header included.
    EXPECT_EQ(bytes_of(got), bytes_of(sent));
    EXPECT_EQ(got.code(), 42);
    EXPECT_EQ(got.version(), 3);
    int32_t i = 0;
    char c = 0;
    char text[16];
    char bytes[3] = {};
    EXPECT_TRUE(got.get_int(&i));
    EXPECT_TRUE(got.get_char(&c));
    EXPECT_TRUE(got.get_string(text, sizeof text));
    EXPECT_TRUE(got.get(bytes, 3));
    EXPECT_EQ(i, -9);
    EXPECT_EQ(c, 'q');
    EXPECT_STREQ(text, "text");
    EXPECT_EQ(std::memcmp(bytes, raw, 3), 0);
    // Every value has been read, so nothing is left.
    EXPECT_FALSE(got.get_char(&c));
}

TEST_F(socket_msg_exchange_test, a_header_without_payload_is_a_whole_message) {
    socket_msg_c sent(5, 6);
    sent.validate();
    ASSERT_TRUE(sent.send(client, false));
    socket_msg_c got;
    ASSERT_TRUE(got.recv(*peer, false));
    // Only the 16 header bytes arrive, with length 0 and sum 0.
    EXPECT_EQ(got.data().cnt(), 16);
    EXPECT_EQ(got.code(), 5);
    EXPECT_EQ(got.version(), 6);
}

TEST_F(socket_msg_exchange_test, a_payload_altered_in_transit_is_refused) {
    socket_msg_c sent(7, 1);
    sent.add_int(5);
    sent.add_string("abc");
    sent.validate();
    std::vector<unsigned char> wire = bytes_of(sent);
    // Index 25 holds the 'b' of "abc": header 16, int 4, length 4, 'a' at 24. Changing it to 'B'
    // takes 32 off the sum, and the raw send skips validation.
    wire[25] = 'B';
    ASSERT_EQ(client.send(wire.data(), int32_t(wire.size()), false), OZMSDK_SOCKET_DONE);

    socket_msg_c got;
    EXPECT_FALSE(got.recv(*peer, false));
    EXPECT_EQ(got.data().cnt(), 16);  // the header only: the payload is dropped
    int32_t i = 0;
    // Position equals the count, so nothing lies past the header.
    EXPECT_FALSE(got.get_int(&i));
}

TEST_F(socket_msg_exchange_test, a_length_out_of_bounds_is_refused_before_reading_or_allocating) {
    for (int32_t length : {-1, std::numeric_limits<int32_t>::min(), socket_msg_c::max_payload + 1,
                           std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(length);
        socket_msg_header_t header{7, 1, length, 0};
        ASSERT_EQ(client.send(&header, sizeof header, false), OZMSDK_SOCKET_DONE);
        // Sent after the header to show that a refused length reads nothing beyond the header.
        ASSERT_EQ(client.send("next", 4, false), OZMSDK_SOCKET_DONE);

        socket_msg_c got;
        EXPECT_FALSE(got.recv(*peer, false));
        EXPECT_EQ(got.data().cnt(), 16);
        // The capacity stays at the initial 1024, so nothing was allocated for the announced
        // length.
        EXPECT_LE(got.data().capacity(), 1024);
        // What followed the header is still there to read.
        char rest[4];
        ASSERT_EQ(peer->recv(rest, 4, false), OZMSDK_SOCKET_DONE);
        EXPECT_EQ(std::memcmp(rest, "next", 4), 0);
    }
}

TEST_F(socket_msg_exchange_test, the_longest_payload_allowed_crosses) {
    std::vector<char> payload(size_t(socket_msg_c::max_payload) + 1, 'x');
    socket_msg_c too_long(1, 1);
    too_long.add(payload.data(), socket_msg_c::max_payload + 1);
    too_long.validate();
    // The send refuses before writing, so no bytes reach the peer.
    EXPECT_FALSE(too_long.send(client, false));

    socket_msg_c longest(2, 1);
    longest.add(payload.data(), socket_msg_c::max_payload);
    longest.validate();
    // Each end waits for the other thread, however late, up to the test's
    // hang guard.
    client.set_timeout(hang_guard_left_ms());
    peer->set_timeout(hang_guard_left_ms());
    bool sent = false;
    // A 64 MiB payload can fill the socket buffers, so sender and receiver run at once on separate
    // threads.
    std::thread sender([&] { sent = longest.send(client, false); });
    socket_msg_c got;
    EXPECT_TRUE(got.recv(*peer, false));
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(got.data().cnt(), 16 + socket_msg_c::max_payload);
}

}  // namespace
