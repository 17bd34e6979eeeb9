/*
 * Runs a producer thread that calls make(0…count−1) and queues the sheets for next(), a buffer of
 * at most kAhead sheets under one mutex. m_filled wakes the reader when a sheet or a failure
 * arrives. m_space wakes the maker when the queue shrinks or a stop is asked for.
 */
#include "timetable/sheets_ahead.h"

namespace quintaro::timetable {

SheetsAhead::SheetsAhead(size_t count, std::function<Sheet(size_t)> make) : m_count(count), m_make(std::move(make))
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

SheetsAhead::~SheetsAhead()
{
    {
        const QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_space.wakeAll();
    }
    m_thread->wait();
}

Sheet SheetsAhead::next()
{
    QMutexLocker lock(&m_mutex);
    while (m_ready.empty() && !m_failure)
        m_filled.wait(&m_mutex);
    // Queued sheets are handed out first. The stored failure is rethrown only once the queue is
    // empty.
    if (m_ready.empty())
        std::rethrow_exception(m_failure);
    Sheet sheet = std::move(m_ready.front());
    m_ready.pop_front();
    m_space.wakeOne();
    return sheet;
}

void SheetsAhead::run()
{
    try {
        for (size_t n = 0; n < m_count; ++n) {
            // Making runs outside the lock, so the reader can take finished sheets meanwhile.
            Sheet sheet = m_make(n);
            QMutexLocker lock(&m_mutex);
            while (m_ready.size() >= kAhead && !m_stop)
                m_space.wait(&m_mutex);
            if (m_stop)
                return;
            m_ready.push_back(std::move(sheet));
            m_filled.wakeOne();
        }
    } catch (...) {
        const QMutexLocker lock(&m_mutex);
        m_failure = std::current_exception();
        m_filled.wakeOne();
    }
}

} // namespace quintaro::timetable
