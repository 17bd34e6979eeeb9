#pragma once

#include "timetable/sheets.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <exception>
#include <functional>
#include <memory>

namespace quintaro::timetable {

// Makes a run of sheets in order on a thread of its own, a few ahead of whoever draws or writes
// them: making the grids runs beside the drawing, on a second core. `make` is called on that
// thread with 0, 1, … count-1, and must only read what it shares.
class SheetsAhead {
public:
    SheetsAhead(size_t count, std::function<Sheet(size_t)> make);
    ~SheetsAhead(); // stops the making and waits for it
    SheetsAhead(const SheetsAhead&) = delete;
    SheetsAhead& operator=(const SheetsAhead&) = delete;

    // The next sheet, waiting for it; what making it raised is raised here.
    Sheet next();

private:
    static constexpr size_t kAhead = 8;
    void run();

    const size_t m_count;
    const std::function<Sheet(size_t)> m_make;
    QMutex m_mutex;
    QWaitCondition m_filled, m_space;
    std::deque<Sheet> m_ready;
    std::exception_ptr m_failure;
    bool m_stop = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace quintaro::timetable
