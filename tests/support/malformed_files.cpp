/*
 * Produces repeatable noise from a seeded generator, and feeds bytes through a named pipe from a
 * second thread, since opening one end of a FIFO blocks until the other is opened.
 */
#include "malformed_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace glint_test {

std::string garbage_bytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random() & 0xff);
    return bytes;
}

void with_fifo(const std::string &path, const std::string &bytes, const std::function<void()> &read)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Ignored for the whole process from here on; an early close then makes write() return -1,
    // which ends the loop.
    signal(SIGPIPE, SIG_IGN); // the reader may close before everything is written
    std::thread writer([&] {
        // Waits here until `read` opens the path, so `read` has to open it for join() to return.
        const int fifo = open(path.c_str(), O_WRONLY);
        if (fifo < 0)
            return;
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t written = write(fifo, bytes.data() + done, bytes.size() - done);
            if (written <= 0)
                break;
            done += size_t(written);
        }
        close(fifo);
    });
    read();
    writer.join();
}

} // namespace glint_test
