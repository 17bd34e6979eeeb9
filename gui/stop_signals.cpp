/*
 * Turns SIGTERM, SIGHUP and SIGINT into calls of a callback on the object's thread, on POSIX only;
 * on Windows the object just keeps the callback. The handler writes one byte into a socket pair,
 * and a QSocketNotifier on the other end reads the bytes and calls m_onStop once per byte. The
 * pair and the saved handlers sit at file scope, not in the object.
 */
#include "gui/stop_signals.h"

#include <QSocketNotifier>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace quintaro {

#ifndef _WIN32
namespace {
// The handler may only write a byte; the rest happens on the window's thread.
int signalPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction previous[std::size(kSignals)];

extern "C" void onStopSignal(int)
{
    // write may change errno while the interrupted code still relies on it.
    const int saved = errno;
    const char byte = 1;
    // A failed write is ignored, losing that signal's call.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}
} // namespace
#endif

StopSignals::StopSignals(std::function<void()> onStop, QObject* parent) : QObject(parent), m_onStop(std::move(onStop))
{
#ifndef _WIN32
    // If the pair cannot be made, no handler is installed and m_notifier stays null, which makes
    // the destructor skip its cleanup.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Up to 16 bytes per read; the notifier fires again while more remain, and a failed read
        // (-1) makes no calls.
        const ssize_t n = ::read(signalPipe[1], bytes, sizeof bytes);
        for (ssize_t i = 0; i < n; ++i)
            m_onStop();
    });
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by these signals resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &previous[i]);
#endif
}

StopSignals::~StopSignals()
{
#ifndef _WIN32
    if (!m_notifier)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    // The notifier goes before the socket it watches is closed.
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
#endif
}

} // namespace quintaro
