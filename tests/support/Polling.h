#pragma once

#include <QDeadlineTimer>
#include <chrono>
#include <thread>

// Waits on another process without an event loop: asks again and again,
// with a pause between, until the answer comes or the time runs out.
class Polling {
public:
    // Until done() holds or `limit` has passed; says which. A zero pause
    // only yields, for a moment that another process may pass quickly.
    template <typename Predicate>
    static bool until(Predicate done, std::chrono::milliseconds limit, std::chrono::milliseconds pause)
    {
        const QDeadlineTimer deadline(limit);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
            else
                std::this_thread::yield();
        }
        return true;
    }
};
