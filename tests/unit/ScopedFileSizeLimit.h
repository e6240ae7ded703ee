#pragma once

#include <csignal>
#include <sys/resource.h>

// Makes every write of this process past the given file size fail, the way a full disk does.
// Unlike file permissions it also stops root, as the tests run here. SIGXFSZ is ignored meanwhile,
// so the write reports the failure instead of ending the process.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maximumBytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        active = getrlimit (RLIMIT_FSIZE, &previous) == 0;
        if (active)
        {
            rlimit limited = previous;
            limited.rlim_cur = maximumBytes;
            active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
        }
    }

    ~ScopedFileSizeLimit()
    {
        if (active)
            setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool isActive() const noexcept { return active; }

private:
    rlimit previous {};
    bool active = false;
    void (*previousHandler) (int) = nullptr;
};
