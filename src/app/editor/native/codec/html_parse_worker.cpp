/*
 * Keeps one child process that parses HTML and trades length-prefixed frames with it over a socket
 * pair, starting it on demand and reusing it between exchanges. parseInWorker sends a batch
 * through exchange, splits and checks the answer, and falls back to one request at a time when the
 * batch fails. Inside exchange, move transfers the bytes and waitFor decides whether a silent
 * worker is still working or has to be killed. Process, socket, settings and counters sit in one
 * State behind one mutex, so exchanges run one after another. After a failed exchange no worker is
 * left, and the next one spawns a new process.
 */
#include "app/editor/native/codec/html_parse_worker.h"

#include "app/editor/native/codec/html_arena.h"
#include "app/editor/native/codec/html_parse_wire.h"

#include <QByteArray>
#include <QFileInfo>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

extern char **environ;

namespace zidurez {

namespace {

constexpr const char *kWorkerName = "zidurez_html_worker";
constexpr double kDefaultStallSeconds = 1.5;

// The worker's program: beside the library this code is in (the application library, or the
// program itself when the codec is linked into it), else beside the running program.
QString workerBesideUs() {
    QStringList folders;
    Dl_info info;
    // The address of this very function tells dladdr which loaded file holds the code, so that
    // file's folder is searched first.
    if (dladdr(reinterpret_cast<void *>(&workerBesideUs), &info) && info.dli_fname)
        folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    // The link is resolved to the real file and its last part cut off: /opt/app/bin/prog gives
    // /opt/app/bin.
    folders << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    for (const QString &folder : std::as_const(folders)) {
        const QString candidate = folder + u'/' + QLatin1String(kWorkerName);
        if (access(QFile::encodeName(candidate).constData(), X_OK) == 0)
            return candidate;
    }
    // Nothing executable was found, so a path is returned all the same: the spawn then fails and
    // its message can name the place.
    return folders.isEmpty() ? QString::fromLatin1(kWorkerName) : folders.first() + u'/' + QLatin1String(kWorkerName);
}

double monotonicSeconds() {
    // Only differences between two readings mean anything; a steady clock keeps changes of the
    // system time from faking or hiding a stall.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// The methods here take no lock themselves: the public methods of HtmlParseWorker hold the mutex
// around every use. A pid of 0 means there is no worker, and fd is then -1.
struct HtmlParseWorker::State {
    mutable std::mutex mutex;
    pid_t pid = 0;
    int fd = -1;
    clockid_t clock{};
    bool hasClock = false;
    QString program;
    double stallSeconds = kDefaultStallSeconds;
    std::function<void(qint64)> requestHook;
    Stats stats;
    Failure last = Failure::none;
    int lastSignal = 0;
    bool warned = false;
    bool parseHere = false;

    double workerCpu() const {
        if (!pid || !hasClock)
            return 0;
        // The clock counts the worker's whole life, over all its exchanges, so callers compare
        // readings. 2 s and 500000000 ns give 2.5.
        timespec t{};
        if (clock_gettime(clock, &t) != 0)
            return 0;
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    // Ends the worker and waits for it: nothing is left behind, not even a zombie.
    void end() {
        // Besides making a second call harmless, this keeps kill from being given pid 0, which
        // would signal the program's own process group.
        if (!pid)
            return;
        if (fd >= 0)
            close(fd);
        fd = -1;
        kill(pid, SIGKILL);
        reap();
    }

    // Collects the worker's exit once it was sent SIGKILL.
    void reap() {
        int status = 0;
        pid_t got;
        // A signal may interrupt the wait; giving up then would leave a zombie. The pid is
        // forgotten only afterwards, since the system may reuse the number once the exit is
        // collected.
        do {
            got = waitpid(pid, &status, 0);
        } while (got < 0 && errno == EINTR);
        pid = 0;
        hasClock = false;
    }

    // The worker left the exchange (its end closed): collects how it ended, giving it a moment to
    // finish ending, and ends it if it is still there.
    void reapEnded() {
        if (fd >= 0)
            close(fd);
        fd = -1;
        lastSignal = 0;
        // Up to 100 looks 2 ms apart, so about 200 ms. The worker is not killed at once because
        // SIGKILL could hide the signal that really ended it.
        for (int tries = 0; tries < 100; ++tries) {
            int status = 0;
            const pid_t got = waitpid(pid, &status, WNOHANG);
            if (got == pid) {
                if (WIFSIGNALED(status))
                    lastSignal = WTERMSIG(status);
                pid = 0;
                hasClock = false;
                return;
            }
            // There is no such child to wait for any more, so the pid must be dropped without
            // sending it a signal.
            if (got < 0 && errno != EINTR) {
                pid = 0;
                hasClock = false;
                return;
            }
            usleep(2000);
        }
        kill(pid, SIGKILL);
        reap();
    }

    void fail(Failure why) {
        last = why;
        ++stats.failures;
    }

    bool spawn() {
        const QString path = program.isEmpty() ? workerBesideUs() : program;
        int pair[2];
        // Close-on-exec keeps both ends out of other children the program starts; a stray copy of
        // the worker's end would hide its death from the reader.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return false;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The worker's end becomes its standard input (dup2 clears close-on-exec there).
        posix_spawn_file_actions_adddup2(&files, pair[1], 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, every;
        sigemptyset(&none);
        sigfillset(&every);
        // The system does not let the handling of these two signals be changed, so they are left
        // out of the set to reset.
        sigdelset(&every, SIGKILL);
        sigdelset(&every, SIGSTOP);
        // Signals this program ignores or blocks are not the worker's: it takes the defaults.
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &every);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        const QByteArray file = QFile::encodeName(path);
        char serve[] = "--serve";
        char *argv[] = {const_cast<char *>(file.constData()), serve, nullptr};
        pid_t child = 0;
        const int error = posix_spawn(&child, file.constData(), &files, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        // The program's copy of the worker's end has to go: while it is open, recv would not
        // report end of stream after the worker dies.
        close(pair[1]);
        if (error != 0) {
            close(pair[0]);
            // Reported once rather than at each attempt, until setProgram clears the flag.
            if (!warned) {
                warned = true;
                std::fprintf(stderr, "Zidurez: the HTML parse worker %s could not start: %s\n", file.constData(),
                             std::strerror(error));
            }
            return false;
        }
        // With a non-blocking socket, move gets EAGAIN instead of sleeping in the system, and so
        // reaches waitFor, where the time limits are checked.
        fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
        pid = child;
        fd = pair[0];
        // Without a clock workerCpu stays at 0, and only bytes moved then count as progress.
        hasClock = clock_getcpuclockid(child, &clock) == 0;
        ++stats.spawns;
        return true;
    }

    // A worker that said something or ended while nobody asked it anything is broken: it goes.
    void dropIfBrokenWhileIdle() {
        if (!pid)
            return;
        // A timeout of 0 only looks and does not wait. Bytes left over here would otherwise be
        // read as the start of the next answer.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)))
            end();
    }

    enum class Wait { done, broken, stalled };

    // What the exchange of one frame is held to: the last time something moved, the worker's CPU
    // time then and when the frame went to it, the frame's CPU limit and the absolute deadline.
    struct Watch {
        double progress;
        double lastCpu;
        double cpuAtStart;
        double cpuLimit;
        double deadline;
    };

    // Waits for the socket to be ready for `events` while the worker makes progress.
    Wait waitFor(short events, Watch &watch) {
        for (;;) {
            pollfd p{fd, events, 0};
            // The wait is cut into 20 ms slices so that the limits below are checked even when
            // nothing arrives.
            const int ready = poll(&p, 1, 20);
            if (ready > 0) {
                // Tested before the hang-up flags, so that data the worker sent just before it
                // closed is still read.
                if (p.revents & events)
                    return Wait::done;
                if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
                    return Wait::broken;
            } else if (ready < 0 && errno != EINTR) {
                return Wait::broken;
            }
            const double now = monotonicSeconds();
            const double cpu = workerCpu();
            // A long parse sends nothing, but its CPU time grows, and that counts as progress.
            // With the default of 1.5 s, only a worker that neither moves bytes nor computes for
            // that long is stalled.
            if (cpu > watch.lastCpu) {
                watch.lastCpu = cpu;
                watch.progress = now;
            }
            // Past its own limit the system ends it; one still going is not held to it.
            if (now - watch.progress > stallSeconds || now > watch.deadline || cpu - watch.cpuAtStart > watch.cpuLimit + 0.5)
                return Wait::stalled;
        }
    }

    // Sends (`out`) or receives exactly `size` bytes at `data`.
    Wait move(bool out, char *data, size_t size, Watch &watch) {
        size_t at = 0;
        while (at < size) {
            // MSG_NOSIGNAL turns a write to a closed socket into an error; otherwise SIGPIPE could
            // end the program.
            const ssize_t n = out ? send(fd, data + at, size - at, MSG_NOSIGNAL) : recv(fd, data + at, size - at, 0);
            if (n > 0) {
                at += size_t(n);
                watch.progress = monotonicSeconds();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const Wait w = waitFor(out ? POLLOUT : POLLIN, watch);
                if (w != Wait::done)
                    return w;
                continue;
            }
            // Reached on a real error and also when recv returns 0, which means the worker closed
            // its end.
            return Wait::broken;
        }
        return Wait::done;
    }
};

HtmlParseWorker &HtmlParseWorker::shared() {
    static HtmlParseWorker worker;
    return worker;
}

HtmlParseWorker::HtmlParseWorker() : m_state(std::make_unique<State>()) {}

HtmlParseWorker::~HtmlParseWorker() {
    const std::lock_guard lock(m_state->mutex);
    m_state->end();
}

// Returns the answer's payload, or nothing after recording the failure. The payload's content is
// not examined here: a caller that finds it malformed calls discard.
std::optional<std::string> HtmlParseWorker::exchange(const std::vector<parsewire::Request> &requests) {
    State &s = *m_state;
    const std::lock_guard lock(s.mutex);
    const double cpuLimit = parsewire::cpuLimitSeconds(requests);
    std::string frame(4, '\0');
    frame += parsewire::encodeRequests(requests, cpuLimit);
    // The length leaves out its own four bytes and goes lowest byte first: 300 becomes 44, 1, 0,
    // 0.
    const uint32_t length = uint32_t(frame.size() - 4);
    for (int i = 0; i < 4; ++i)
        frame[size_t(i)] = char(uint8_t(length >> (8 * i)));
    // Set once, so both attempts and the answer share it: a CPU limit of 2 s allows 50 s in all.
    const double deadline = monotonicSeconds() + 10 * cpuLimit + 30;
    // Sent in full before the worker reads it: a worker that ends before then ended for some other
    // reason than this request, which goes to a fresh one.
    State::Watch watch{};
    bool sent = false;
    // A second attempt follows only a connection broken while sending. Once the frame is sent, a
    // death may be the request's doing, so it is not repeated here.
    for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
        s.dropIfBrokenWhileIdle();
        if (!s.pid && !s.spawn()) {
            s.fail(Failure::unavailable);
            return std::nullopt;
        }
        // Runs with the mutex held, so a hook that calls back into this object's locking methods
        // would deadlock.
        if (s.requestHook)
            s.requestHook(qint64(s.pid));
        // Read afresh for each attempt: a reused worker has already spent CPU time on earlier
        // frames, which must not count against this one.
        const double cpu = s.workerCpu();
        watch = State::Watch{monotonicSeconds(), cpu, cpu, cpuLimit, deadline};
        const State::Wait w = s.move(true, frame.data(), frame.size(), watch);
        if (w == State::Wait::stalled) {
            s.end();
            s.fail(Failure::hung);
            return std::nullopt;
        }
        if (w == State::Wait::broken) {
            s.end();
            continue;
        }
        sent = true;
    }
    if (!sent) {
        s.fail(Failure::died);
        return std::nullopt;
    }
    // The answer: its length, then its payload.
    const size_t most = std::min<size_t>(parsewire::kMaxFrame, size_t(length) * 64 + (size_t(4) << 20));
    std::string answer;
    unsigned char head[4];
    State::Wait w = s.move(false, reinterpret_cast<char *>(head), sizeof head, watch);
    if (w == State::Wait::done) {
        const size_t expected = size_t(head[0]) | size_t(head[1]) << 8 | size_t(head[2]) << 16 | size_t(head[3]) << 24;
        // Checked before the buffer is allocated, so a false length cannot claim huge memory. A
        // request payload of 1000 bytes allows 64000 + 4194304 = 4258304 bytes, and kMaxFrame caps
        // it in any case.
        if (expected > most) {
            s.end();
            s.fail(Failure::garbage);
            return std::nullopt;
        }
        answer.resize(expected);
        w = s.move(false, answer.data(), expected, watch);
    }
    if (w == State::Wait::stalled) {
        s.end();
        s.fail(Failure::hung);
        return std::nullopt;
    }
    if (w == State::Wait::broken) {
        // The worker ended with the request in its hands.
        s.reapEnded();
        s.fail(Failure::died);
        return std::nullopt;
    }
    ++s.stats.exchanges;
    return answer;
}

void HtmlParseWorker::discard(Failure why) {
    const std::lock_guard lock(m_state->mutex);
    m_state->end();
    m_state->fail(why);
}

HtmlParseWorker::Stats HtmlParseWorker::stats() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->stats;
}

qint64 HtmlParseWorker::pid() const {
    const std::lock_guard lock(m_state->mutex);
    return qint64(m_state->pid);
}

double HtmlParseWorker::cpuSeconds() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->workerCpu();
}

HtmlParseWorker::Failure HtmlParseWorker::lastFailure() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->last;
}

// Set only when a worker breaks off during the answer; it is 0 if that worker exited normally or
// had to be killed here. Other failures leave the earlier value.
int HtmlParseWorker::lastSignal() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->lastSignal;
}

void HtmlParseWorker::setProgram(const QString &path) {
    const std::lock_guard lock(m_state->mutex);
    // The running worker came from the old path, so it goes, and the next exchange starts the new
    // program. An empty path returns to the search in workerBesideUs.
    m_state->end();
    m_state->program = path;
    m_state->warned = false;
}

QString HtmlParseWorker::program() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->program.isEmpty() ? workerBesideUs() : m_state->program;
}

void HtmlParseWorker::setStallSeconds(double seconds) {
    const std::lock_guard lock(m_state->mutex);
    // Zero or a negative value restores the default.
    m_state->stallSeconds = seconds > 0 ? seconds : kDefaultStallSeconds;
}

void HtmlParseWorker::setRequestHook(std::function<void(qint64)> hook) {
    const std::lock_guard lock(m_state->mutex);
    m_state->requestHook = std::move(hook);
}

void HtmlParseWorker::stop() {
    const std::lock_guard lock(m_state->mutex);
    m_state->end();
}

void HtmlParseWorker::setParseHereForBenchmarks(bool here) {
    // Only parseInWorker consults this; exchange itself still uses the process.
    const std::lock_guard lock(m_state->mutex);
    m_state->parseHere = here;
}

bool HtmlParseWorker::parsesHere() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->parseHere;
}

namespace {

WorkerParse parsed(parsewire::TreeAnswer answer) {
    WorkerParse out;
    // Everything but overBudget becomes a tree, so readAll turns garbage away before it calls
    // this.
    out.result = answer.outcome == parsewire::Outcome::overBudget ? WorkerParse::overBudget : WorkerParse::tree;
    out.output = answer.output;
    out.held = answer.held;
    out.text = std::move(answer.text);
    return out;
}

} // namespace

std::vector<WorkerParse> parseInWorker(const std::vector<parsewire::Request> &requests, HNodeArena &arena) {
    // Slot i belongs to request i; a request that fails leaves its slot as constructed. Trees are
    // cut from `arena` and point into the requests' texts, so both must outlive the result.
    std::vector<WorkerParse> out(requests.size());
    if (requests.empty())
        return out;
    HtmlParseWorker &worker = HtmlParseWorker::shared();
    if (worker.parsesHere()) {
        for (size_t i = 0; i < requests.size(); ++i)
            out[i] = parsed(parsewire::parseHere(requests[i], arena));
        return out;
    }
    const auto readAll = [&](const std::vector<parsewire::Request> &asked, size_t first) {
        const std::optional<std::string> payload = worker.exchange(asked);
        if (!payload)
            return false;
        std::vector<std::string_view> answers;
        if (!parsewire::splitAnswers(*payload, asked.size(), answers)) {
            worker.discard(HtmlParseWorker::Failure::garbage);
            return false;
        }
        // Results are gathered here first: if the third answer is garbage, the first two do not
        // reach `out` either, and the whole batch counts as failed.
        std::vector<WorkerParse> read(asked.size());
        for (size_t i = 0; i < asked.size(); ++i) {
            parsewire::TreeAnswer answer = parsewire::readAnswer(answers[i], asked[i], arena);
            if (answer.outcome == parsewire::Outcome::garbage) {
                worker.discard(HtmlParseWorker::Failure::garbage);
                return false;
            }
            read[i] = parsed(std::move(answer));
        }
        for (size_t i = 0; i < read.size(); ++i)
            out[first + i] = std::move(read[i]);
        return true;
    };
    // If the second of three requests kills the worker, the batch fails; then the first succeeds
    // alone, the second fails again and the third gets a fresh worker. A single request is not
    // repeated, as it would be the same exchange again.
    if (readAll(requests, 0) || requests.size() == 1)
        return out;
    // One of them the worker cannot read: each alone, so that only that one fails.
    for (size_t i = 0; i < requests.size(); ++i)
        readAll({requests[i]}, i);
    return out;
}

} // namespace zidurez
