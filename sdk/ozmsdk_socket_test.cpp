/*
 * Tests the socket and message wrappers end to end over loopback. The fixture makes a server
 * listen on a port the system picks, connects a client, accepts the peer, and passes the peer to
 * finish() after each test. The cases cover header-only messages, the encoding of an empty text,
 * refusal of bad lengths sent by the peer, bounded text reads, and the results that unconnected
 * sockets give.
 */
#include "ozmsdk_socket.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testing/hang_guard.h"

namespace {

// A client connected to a server's accepted socket on 127.0.0.1; every
// wait ends with the test's hang guard, so a fault fails a test rather than
// hanging it.
class SdkSocket : public ::testing::Test {
   protected:
    // Winsock is started once for the whole suite and ended after its last test.
    static void SetUpTestSuite() { ASSERT_TRUE(ozmsdk_socket_c::start_winsock()); }
    static void TearDownTestSuite() { ozmsdk_socket_c::end_winsock(); }

    void SetUp() override {
        // The hang guard's remaining time becomes the timeout of the server, the client and the
        // accepted peer.
        const int bound_ms = hang_guard_left_ms();
        // Port 0 lets the system choose a port, and server.port() then reports the port that was
        // bound.
        ASSERT_TRUE(server.listen(0, "127.0.0.1"));
        server.set_timeout(bound_ms);
        client.set_timeout(bound_ms);
        ASSERT_EQ(client.connect("127.0.0.1", server.port(), false), OZMSDK_SOCKET_DONE);
        ASSERT_EQ(server.accept(&peer, address, sizeof address, false), OZMSDK_SOCKET_DONE);
        peer->set_timeout(bound_ms);
    }
    // finish() ignores a null peer, so this also works when SetUp failed before the accept.
    void TearDown() override { server.finish(peer); }

    ozmsdk_socket_server_c server;
    ozmsdk_socket_client_c client;
    ozmsdk_socket_c* peer = nullptr;
    char address[32] = "";
};

TEST_F(SdkSocket, AMessageWithoutPayloadTravelsAsItsHeader) {
    EXPECT_STREQ(address, "127.0.0.1");
    ozmsdk_socket_msg_c out(3, 2);
    out.validate();
    // A message with no payload measures 16 bytes, the same size as the four raw ints sent as a
    // header in the negative-length test.
    EXPECT_EQ(out.size(), 16);
    ASSERT_TRUE(out.send(&client, false));
    ozmsdk_socket_msg_c in;
    ASSERT_TRUE(in.recv(peer, false));
    EXPECT_EQ(in.code(), 3);
    EXPECT_EQ(in.version(), 2);
    int none = 0;
    // There is no payload, so reading an int fails.
    EXPECT_FALSE(in.get_int(&none));
}

TEST_F(SdkSocket, AnEmptyTextIsFourZeroBytes) {
    ozmsdk_socket_msg_c out(1, 1);
    out.add_string("");
    out.validate();
    // 16 header bytes plus 4 for the text's length give 20. An empty text carries no characters
    // and no terminator.
    ASSERT_EQ(out.size(), 20);
    const char zeros[4] = {};
    EXPECT_EQ(std::memcmp(static_cast<const char*>(out.buf()) + 16, zeros, 4), 0);
}

TEST_F(SdkSocket, LengthsFromThePeerAreChecked) {
    // A text announced with a negative length, and one as long as the buffer.
    char text[8] = "x";
    ASSERT_EQ(client.send_int(-5, false), OZMSDK_SOCKET_DONE);
    // The -5 is read as the text's announced length, so the read is refused and "x" is cleared to
    // "".
    EXPECT_EQ(peer->recv_string(text, sizeof text, false), OZMSDK_SOCKET_ERROR);
    EXPECT_STREQ(text, "");
    // Eight characters plus a terminator need 9 bytes, which is more than the 8-byte buffer holds.
    ASSERT_EQ(client.send_string("12345678", false), OZMSDK_SOCKET_DONE);
    EXPECT_EQ(peer->recv_string(text, sizeof text, false), OZMSDK_SOCKET_ERROR);
    EXPECT_STREQ(text, "");
}

TEST_F(SdkSocket, AHeaderWithANegativeLengthIsRefused) {
    // The third int, -16, is where the test name puts the header's length, and recv must refuse
    // it.
    const int header[4] = {1, 1, -16, 0};
    ASSERT_EQ(client.send(header, sizeof header, false), OZMSDK_SOCKET_DONE);
    ozmsdk_socket_msg_c in;
    EXPECT_FALSE(in.recv(peer, false));
}

TEST_F(SdkSocket, ATextInAMessageIsReadWithinTheBufferAndTheMessage) {
    ozmsdk_socket_msg_c out(1, 1);
    out.add_string("seven!!");
    out.add_char('z');
    out.validate();
    ASSERT_TRUE(out.send(&client, false));
    ozmsdk_socket_msg_c in;
    ASSERT_TRUE(in.recv(peer, false));
    char small[4] = "abc";
    // "seven!!" needs 8 bytes with its terminator, so a 4-byte buffer is refused.
    EXPECT_FALSE(in.get_string(small, sizeof small));
    char text[8];
    // The refused read did not move the reading position, so the same text is read here in full.
    EXPECT_TRUE(in.get_string(text, sizeof text));
    EXPECT_STREQ(text, "seven!!");
    char c = 0;
    EXPECT_TRUE(in.get_char(&c));
    EXPECT_EQ(c, 'z');
    // Only the 'z' followed the text, so a second char read runs past the end and fails.
    EXPECT_FALSE(in.get_char(&c));
}

TEST(SdkSocketAlone, FailuresGiveResultsAndSocketsThatHoldNothing) {
    // This test has no fixture, so it starts and ends winsock itself.
    ASSERT_TRUE(ozmsdk_socket_c::start_winsock());
    {
        ozmsdk_socket_client_c client;
        // Names under .invalid never resolve, so the connect fails.
        EXPECT_EQ(client.connect("no-such-host.invalid", 80, true), OZMSDK_SOCKET_ERROR);

        ozmsdk_socket_server_c server;
        ASSERT_TRUE(server.listen(0, "127.0.0.1"));
        server.set_timeout(100);
        ozmsdk_socket_c* nobody = nullptr;
        char address[32] = "old";
        // Nobody connects within the 100 ms timeout, yet accept still hands back a socket that
        // holds no connection and clears "old" from the address.
        EXPECT_EQ(server.accept(&nobody, address, sizeof address, false), OZMSDK_SOCKET_TIMEOUT);
        ASSERT_NE(nobody, nullptr);
        EXPECT_EQ(nobody->get_internal(), nullptr);
        EXPECT_STREQ(address, "");
        EXPECT_EQ(nobody->send_int(1, false), OZMSDK_SOCKET_ERROR);
        // Even the empty socket from a failed accept is passed to finish().
        server.finish(nobody);
    }
    ozmsdk_socket_c::end_winsock();
}

}  // namespace
