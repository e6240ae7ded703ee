#include "ThreadCpuClock.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace ThreadCpuClock
{
pid_t currentThreadId()
{
    return (pid_t)::syscall (SYS_gettid);
}

std::optional<double> secondsUsed (pid_t threadId)
{
    std::ifstream file ("/proc/self/task/" + std::to_string (threadId) + "/stat");
    std::string line;
    if (!std::getline (file, line))
        return std::nullopt;

    // The thread's name, in brackets, may hold blanks: the fields are counted after its end.
    const auto nameEnd = line.rfind (')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields (line.substr (nameEnd + 1));
    std::string field;
    unsigned long long userTicks = 0, systemTicks = 0;
    // Fields 3 to 13 come first (state ... cmajflt), then utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i)
        if (!(fields >> field))
            return std::nullopt;
    if (!(fields >> userTicks >> systemTicks))
        return std::nullopt;
    return (double)(userTicks + systemTicks) / (double)::sysconf (_SC_CLK_TCK);
}
} // namespace ThreadCpuClock
