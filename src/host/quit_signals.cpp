/*
 * Carries SIGTERM and SIGINT from a signal handler to the event loop. The handler sets a flag and
 * writes a byte to a socket pair; a notifier on the other end emits quitRequested(). Code that
 * runs before the event loop polls the flag through received().
 */
#include "host/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zidurez::host {

namespace {

// A signal handler may only write to a descriptor; the event loop reads the other end.
int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;

void onQuitSignal(int)
{
    g_received = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    // With a pair already open, or none to be had, the object stays inert: m_notifier is null and
    // the destructor leaves the handlers alone.
    if (g_signalPipe[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        return;
    }
    g_received = 0;
    ::fcntl(g_signalPipe[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this]() {
        char buffer[16];
        // Signals that piled up are drained together, giving one request.
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[1], buffer, sizeof buffer);
        emit quitRequested();
    });
    struct sigaction action = {};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

bool QuitSignals::received() { return g_received != 0; }

QuitSignals::~QuitSignals()
{
    if (!m_notifier) {
        return;
    }
    // Handlers go first, so none can write to a closed descriptor.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
    g_received = 0;
}

} // namespace zidurez::host
