#pragma once

// What the HTML5 parser's worker and the program say to each other, and the parse the worker runs.
// Stored HTML from others goes to the system's parser only in the worker, a process of its own: a
// parser that aborts or loops costs that one request, never the program. This file builds into
// the worker as well as the program, so it holds no Qt.
//
// A frame is a 32-bit little-endian length and that many bytes. A request frame holds the CPU time
// the worker may take for it and one or more requests; the answer frame holds one answer each, in
// order. Trees travel in document order, each node with the number of its children; strings the
// parser copied from the text travel as a place in it (the program holds the same bytes).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace zidurez {

class HNodeArena;

// Holds the bound on a tree the parser built, whatever text it came from: an element at the
// deepest level allowed keeps only the text it holds (not that of scripts and styles), with a
// space where a block began or ended. `root`'s children are the first level; new nodes are cut
// from `memory`, the parser's own. Whether anything changed.
bool holdHtmlNesting(GumboInternalNode *root, int maxDepth, HNodeArena &memory);

namespace parsewire {

// The largest frame either side reads: past it the other side is taken to be broken.
inline constexpr uint32_t kMaxFrame = 512u << 20;

// What the program wants of a parse.
enum class Reading : uint8_t {
    tree = 0, // the whole tree
    text = 1, // only the text of the body, as a preview shows it (no script, style, frame or object text)
};

struct Request {
    Reading reading = Reading::tree;
    // A whole document; else a fragment read in the element `context` (a GumboTag).
    bool document = false;
    int32_t context = 0;
    // Elements nested deeper than this give way to their text (0: none are held).
    int32_t holdDepth = 0;
    // The parse is abandoned past this much CPU time (infinite: never), and the answer says so:
    // the program then reads less of the text. The worker's own limit, past which it ends, is apart.
    double budgetSeconds = 0;
    // The text, as the parser reads it (the program's prefix included).
    std::string_view utf8;
};

// The CPU time a worker may spend on a frame of these requests before the system ends it.
double cpuLimitSeconds(const std::vector<Request> &requests);

std::string encodeRequests(const std::vector<Request> &requests, double cpuLimit);
// The requests of a frame's payload; their texts point into `payload`. False for a payload that is
// not one.
bool decodeRequests(std::string_view payload, std::vector<Request> &requests, double &cpuLimit);

// The worker's side: the payload of the answer frame for these requests.
std::string answerRequests(const std::vector<Request> &requests);

enum class Outcome : uint8_t {
    tree,       // the tree (or, for a text reading, the text)
    overBudget, // the parse ran past its budget and was abandoned
    garbage,    // not an answer to the request: the worker is broken or was made to lie
};

struct TreeAnswer {
    Outcome outcome = Outcome::garbage;
    // Cut from the arena given; its original texts point into the request's text.
    GumboInternalOutput *output = nullptr;
    // The worker held the bound: elements past it gave way to their text.
    bool held = false;
    // For a text reading: the text.
    std::string text;
};

// The text a preview of a tree's body shows: that of its text nodes, not of scripts, styles, frames
// or objects (UTF-8).
std::string bodyText(const GumboInternalOutput *output);

// Splits an answer frame's payload into one answer per request; false when it is none.
bool splitAnswers(std::string_view payload, size_t expected, std::vector<std::string_view> &answers);

// Reads one answer to `request`. Everything the answer claims is checked against the request: a
// place outside its text, a node of no kind the parser makes, children where none may be, a tree
// deeper than the bound held, counts the answer cannot hold, are garbage.
TreeAnswer readAnswer(std::string_view answer, const Request &request, HNodeArena &arena);

// The parse the worker runs, run here into `arena`: the reference the benchmarks measure the
// worker against. Nothing keeps the parser from ending this process.
TreeAnswer parseHere(const Request &request, HNodeArena &arena);

} // namespace parsewire
} // namespace zidurez
