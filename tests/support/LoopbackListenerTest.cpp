// The loopback listener the test servers stand on: it listens where it is asked to, says why
// when it cannot, and hands over the connections that come within the wait.
#include "support/LoopbackListener.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace updatedeck::testing {
namespace {

using std::chrono::milliseconds;

bool ConnectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// A port free a moment ago: the system chose it and nothing listens there any more.
int FreedPort() {
    const LoopbackListener probe;
    return probe.port();
}

TEST(LoopbackListener, ListensWhereAskedOrSaysWhyNot) {
    const LoopbackListener taken;
    ASSERT_TRUE(taken.listening()) << taken.error();
    struct Case {
        const char* name;
        int port;
        bool listens;
        std::string error;  // a part of the reason given when it does not listen
    };
    const int freed = FreedPort();
    for (const Case& c : {
             Case{"a port the system chooses", 0, true, ""},
             Case{"a free port given", freed, true, ""},
             Case{"a port another listener holds", taken.port(), false,
                  "bind 127.0.0.1:" + std::to_string(taken.port()) + ": Address already in use"},
         }) {
        SCOPED_TRACE(c.name);
        const LoopbackListener listener(c.port);
        EXPECT_EQ(listener.listening(), c.listens);
        if (c.listens) {
            EXPECT_EQ(listener.error(), "");
            EXPECT_GT(listener.port(), 0);
            EXPECT_TRUE(c.port == 0 || listener.port() == c.port);
            EXPECT_TRUE(ConnectTo(listener.port()));
        } else {
            EXPECT_NE(listener.error().find(c.error), std::string::npos) << listener.error();
            EXPECT_EQ(listener.port(), 0);
            EXPECT_EQ(listener.Accept(milliseconds(0)), -1);
        }
    }
}

TEST(LoopbackListener, AcceptsWhatCameWithinTheWaitAndNothingElse) {
    const LoopbackListener listener;
    ASSERT_TRUE(listener.listening()) << listener.error();
    EXPECT_EQ(listener.Accept(milliseconds(20)), -1);  // nobody called
    ASSERT_TRUE(ConnectTo(listener.port()));
    const int client = listener.Accept(milliseconds(5000));
    EXPECT_GE(client, 0);
    if (client >= 0) {
        close(client);
    }
    EXPECT_EQ(listener.Accept(milliseconds(20)), -1);  // that one was taken
}

}  // namespace
}  // namespace updatedeck::testing
