#pragma once

#include <sys/stat.h>

// The process's file mode mask for a scope: what files made meanwhile, by
// this process or by the programs it starts, are not given.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_before(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_before); }

    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_before;
};
