// The terminal program's progress line, read back as a terminal or a pipe shows it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/ProgressLine.h"

namespace updatedeck {
namespace {

// Both ends of a pseudo-terminal or a pipe: the program writes to one, the test reads the other.
struct Stream {
    // `columns`: the terminal's width.
    explicit Stream(bool terminal, unsigned short columns = 200) {
        int ends[2] = {-1, -1};
        if (terminal) {
            winsize size{};
            size.ws_row = 24;
            size.ws_col = columns;
            openpty(&ends[0], &ends[1], nullptr, nullptr, &size);
            termios raw{};
            tcgetattr(ends[1], &raw);
            // What the program wrote, byte for byte: no "\n" made "\r\n" on the way.
            cfmakeraw(&raw);
            tcsetattr(ends[1], TCSANOW, &raw);
        } else {
            pipe(ends);
        }
        reader = ends[0];
        writer = fdopen(ends[1], "w");
    }
    ~Stream() {
        std::fclose(writer);
        close(reader);
    }
    std::string Written() const {
        std::string bytes;
        char chunk[256];
        pollfd ready{reader, POLLIN, 0};
        while (poll(&ready, 1, 100) > 0 && (ready.revents & POLLIN) != 0) {
            const ssize_t got = read(reader, chunk, sizeof(chunk));
            if (got <= 0) {
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        return bytes;
    }
    int reader;
    std::FILE* writer;
};

TEST(ProgressLine, RedrawsOneLineOnATerminalAndWritesLinesElsewhere) {
    struct Case {
        const char* what;
        bool terminal;
        std::string shown;
    };
    for (const Case& c :
         {Case{"a terminal", true,
               "\rprogress: 10 %\x1b[K\rprogress: 9 %\x1b[K\nmessage\n\rprogress: 100 %\x1b[K\n"},
          Case{"a pipe", false, "progress: 10 %\nprogress: 9 %\nmessage\nprogress: 100 %\n"}}) {
        SCOPED_TRACE(c.what);
        Stream stream(c.terminal);
        ASSERT_NE(stream.writer, nullptr);
        {
            ProgressLine line(stream.writer);
            line.Show("progress: 10 %");
            line.Show("progress: 9 %");
            // Other output starts on a line of its own; breaking twice adds nothing.
            line.Break();
            line.Break();
            std::fputs("message\n", stream.writer);
            line.Show("progress: 100 %");
            line.Break();
        }
        std::fflush(stream.writer);
        EXPECT_EQ(stream.Written(), c.shown);
    }
}

// A line that wrapped could not be drawn over: on a narrow terminal it is cut to fit, a wide
// character counted as two columns.
TEST(ProgressLine, OnANarrowTerminalTheLineIsCutToFit) {
    struct Case {
        const char* line;
        std::string shown;
    };
    for (const Case& c :
         {Case{"0123456789abc", "\r012345678\x1b[K"}, Case{"012345678", "\r012345678\x1b[K"},
          Case{"第 2/2 轮 · 德语", "\r第 2/2 轮\x1b[K"}}) {
        SCOPED_TRACE(c.line);
        Stream stream(true, 10);
        ASSERT_NE(stream.writer, nullptr);
        ProgressLine(stream.writer).Show(c.line);
        std::fflush(stream.writer);
        EXPECT_EQ(stream.Written(), c.shown);
    }
}

}  // namespace
}  // namespace updatedeck
