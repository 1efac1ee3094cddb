#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GumboInternalOutput;

namespace zidurez {

class HNodeArena;

namespace parsewire {
struct Request;
}

// The system's HTML5 parser runs in a worker process, never in this one: it aborts on some stored
// HTML (a colleague's 40 bytes in a shared document would end the program) and no check before it
// can foresee every assertion it makes. The worker is the program `zidurez_html_worker`, found
// beside the application library (or the program) as its modules are; it is spawned (never forked
// from this process, which holds windows, threads and secrets), kept and reused, and talked to over
// a socket in the compact form of html_parse_wire.h.
//
// A request fails alone, and the next one gets a fresh worker, when the worker dies (an abort, a
// signal, its CPU-time limit), stops making progress, or answers what is not an answer; the caller
// then treats the document as one it cannot read safely.
//
// The wait is synchronous and bounded: the worker ends itself past its CPU-time limit for the frame
// (twice the parse budget of each request and a fifth of a second, html_parse_wire.h), the same
// budget the parse had in this process before; a worker that takes no CPU time for
// `stallSeconds` (stopped, or blocked) is ended; and whatever it does, nothing waits longer than
// ten times its limit and thirty seconds. The program's own dialect never comes here (the fast
// parser reads it), so the wait falls only on documents written elsewhere, as the parse itself did.
//
// One per process, shared by every engine: it holds no state of any engine or session, only the
// process it talks to. Safe to use from any thread (one exchange at a time).
class HtmlParseWorker {
public:
    static HtmlParseWorker &shared();

    enum class Failure { none, unavailable, died, hung, garbage };

    // One frame of requests and its answer payload; nothing when the worker could not answer.
    std::optional<std::string> exchange(const std::vector<parsewire::Request> &requests);
    // The worker broke its side of the exchange (an answer that is none): it is ended, so that the
    // next request gets a fresh one.
    void discard(Failure why);

    // ---- what tests and benchmarks look at --------------------------------------------------------
    struct Stats {
        quint64 exchanges = 0;
        quint64 spawns = 0;
        quint64 failures = 0;
    };
    Stats stats() const;
    // The running worker's process id (0 for none).
    qint64 pid() const;
    // The CPU time the running worker has used, in seconds (0 for none).
    double cpuSeconds() const;
    Failure lastFailure() const;
    // The signal that ended the last worker that died of one, or 0.
    int lastSignal() const;
    // The program run as the worker; empty for the one beside the application.
    void setProgram(const QString &path);
    QString program() const;
    // How long a worker may take no CPU time in the middle of a request.
    void setStallSeconds(double seconds);
    // Called with the worker's process id once it is chosen for a request, just before the request
    // is sent to it.
    void setRequestHook(std::function<void(qint64 pid)> hook);
    // Ends the running worker (the next request starts another).
    void stop();
    // The benchmarks' reference: the parses run in this process instead, through the same code
    // but the exchange. A text the parser aborts on then ends the process: never in the program.
    void setParseHereForBenchmarks(bool here);
    bool parsesHere() const;

    ~HtmlParseWorker();

private:
    HtmlParseWorker();
    struct State;
    std::unique_ptr<State> m_state;
};

// One parse of the worker, read back.
struct WorkerParse {
    enum Result { tree, overBudget, failed } result = failed;
    // For a tree reading: the tree, cut from the arena given, its original texts pointing into the
    // request's text.
    GumboInternalOutput *output = nullptr;
    // The worker held the bound: elements past it gave way to their text.
    bool held = false;
    // For a text reading: the text (UTF-8).
    std::string text;
};

// Each request parsed by the worker, in one exchange. When a frame of several fails, each is asked
// again alone, so that only the one the worker cannot read fails. `arena` takes the trees.
std::vector<WorkerParse> parseInWorker(const std::vector<parsewire::Request> &requests, HNodeArena &arena);

} // namespace zidurez
