// The HTML5 parser's worker: reads request frames on its standard input (a socket the program
// made), answers each on the same socket, and ends when the program closes its end. The system's
// parser aborts on some stored HTML and may loop on other; here that ends this process only, and
// the program reads that one document as one it cannot show safely. Each frame has a CPU-time
// limit, past which the system ends the worker.

#include "app/editor/native/codec/html_parse_wire.h"
#include "app/editor/native/codec/reading_memory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kChannel = 0;

bool readAll(char *at, size_t n) {
    while (n > 0) {
        const ssize_t got = read(kChannel, at, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        n -= size_t(got);
    }
    return true;
}

bool writeAll(const char *at, size_t n) {
    while (n > 0) {
        const ssize_t put = write(kChannel, at, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        n -= size_t(put);
    }
    return true;
}

// The system ends this process (SIGPROF, whose default is to end it) once the frame has taken
// `seconds` of CPU time; 0 lifts the limit.
void limitCpu(double seconds) {
    itimerval timer{};
    if (seconds > 0) {
        const double whole = std::floor(seconds);
        timer.it_value.tv_sec = time_t(whole);
        timer.it_value.tv_usec = suseconds_t((seconds - whole) * 1e6);
        if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0)
            timer.it_value.tv_usec = 1;
    }
    setitimer(ITIMER_PROF, &timer, nullptr);
}

// Nothing of the program's open files but the channel: the worker reads stored HTML and needs no
// other.
void closeOtherFiles() {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0)
        return;
#endif
    const long most = std::min(sysconf(_SC_OPEN_MAX), 65536L);
    for (long fd = 3; fd < most; ++fd)
        close(int(fd));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 || std::strcmp(argv[1], "--serve") != 0) {
        std::fprintf(stderr, "%s: started by Zidurez, not by hand\n", argc > 0 ? argv[0] : "zidurez_html_worker");
        return 2;
    }
    closeOtherFiles();
    // Each parse takes memory and gives it all back at its end: kept for the next one rather than
    // handed to the system and faulted in again. (The codec's own setting for a large reading is
    // made first, so that it does not replace this one later.)
    zidurez::keepReadingMemoryForReuse();
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // An abort of the parser leaves no core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGPROF, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    std::string payload;
    std::vector<zidurez::parsewire::Request> requests;
    for (;;) {
        unsigned char head[4];
        if (!readAll(reinterpret_cast<char *>(head), sizeof head))
            return 0;
        const uint32_t size = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
        if (size > zidurez::parsewire::kMaxFrame)
            return 3;
        payload.resize(size);
        if (!readAll(payload.data(), size))
            return 0;
        double cpuLimit = 0;
        if (!zidurez::parsewire::decodeRequests(payload, requests, cpuLimit))
            return 3;
        limitCpu(cpuLimit);
        const std::string answer = zidurez::parsewire::answerRequests(requests);
        limitCpu(0);
        const uint32_t length = uint32_t(answer.size());
        const unsigned char out[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
        if (!writeAll(reinterpret_cast<const char *>(out), sizeof out) || !writeAll(answer.data(), answer.size()))
            return 0;
    }
}
