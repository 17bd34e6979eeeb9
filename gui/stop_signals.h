#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace quintaro {

// A shutdown's SIGTERM, a closed terminal's SIGHUP and Ctrl+C reach the window as a request to
// close, heard on its own thread: without this they would end the program on the spot, and a FET
// run's fet-cl would be ended by the system without the programs it started (POSIX; on Windows a
// solver's job object ends them all, and a window program gets no such signals).
class StopSignals : public QObject {
public:
    // `onStop` is called on this thread, once for each signal that arrives.
    explicit StopSignals(std::function<void()> onStop, QObject* parent = nullptr);
    ~StopSignals() override; // the signals' earlier handling comes back

private:
    std::function<void()> m_onStop;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quintaro
