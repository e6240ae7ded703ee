#pragma once

#include <optional>
#include <sys/types.h>

// CPU time a thread of this process has used (user + system), read from /proc/self/task/<tid>/stat.
namespace ThreadCpuClock
{
pid_t currentThreadId();
std::optional<double> secondsUsed (pid_t threadId);
} // namespace ThreadCpuClock
