#include "platform/PlatformOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace Platform
{
namespace
{
std::mutex handlerLock;
OpenCommandHandler& installedHandler()
{
    static OpenCommandHandler handler;
    return handler;
}

// The program as execvp would find it, resolved before forking: the forked child may only make
// async-signal-safe calls. Empty entries of PATH (the current folder) are skipped.
std::string findProgram (const juce::String& name)
{
    if (name.containsChar ('/'))
        return name.toStdString();
    const auto* path = std::getenv ("PATH");
    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "/usr/bin:/bin", ":", {}))
    {
        if (folder.isEmpty())
            continue;
        const auto candidate = (folder + "/" + name).toStdString();
        struct stat info
        {
        };
        if (stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Starts the command as a grandchild that nobody waits for: the intermediate child exits at once
// and is reaped here, so the host keeps no zombie and no thread of the module waits on the opener
// (the module may be unloaded long before the viewer it started is closed).
bool startDetached (const juce::StringArray& command)
{
    const auto program = findProgram (command[0]);
    if (program.empty())
        return false;

    std::vector<std::string> arguments;
    for (const auto& argument : command)
        arguments.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    // Closed by a successful exec; an exec failure writes its errno into it.
    int report[2];
    if (pipe2 (report, O_CLOEXEC) != 0)
        return false;

    const auto child = fork();
    if (child < 0)
    {
        close (report[0]);
        close (report[1]);
        return false;
    }
    if (child == 0)
    {
        if (fork() == 0)
        {
            // The opener has nothing to read from the host.
            if (const auto input = open ("/dev/null", O_RDONLY); input >= 0)
                dup2 (input, STDIN_FILENO);
            execve (program.c_str(), argv.data(), environ);
            const int error = errno;
            [[maybe_unused]] const auto written = write (report[1], &error, sizeof (error));
            _exit (127);
        }
        _exit (0);
    }

    close (report[1]);
    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    int execError = 0;
    ssize_t got = 0;
    while ((got = read (report[0], &execError, sizeof (execError))) < 0 && errno == EINTR)
    {
    }
    close (report[0]);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0 && got == 0;
}
} // namespace

juce::StringArray openCommandFor (const juce::String& pathOrAddress)
{
    if (pathOrAddress.isEmpty())
        return {};
    return { "xdg-open", pathOrAddress };
}

bool openInDefaultApplication (const juce::String& pathOrAddress)
{
    const auto command = openCommandFor (pathOrAddress);
    if (command.isEmpty())
        return false;

    OpenCommandHandler handler;
    {
        const std::scoped_lock lock (handlerLock);
        handler = installedHandler();
    }
    return handler ? handler (command) : startDetached (command);
}

OpenCommandHandler setOpenCommandHandler (OpenCommandHandler handler)
{
    const std::scoped_lock lock (handlerLock);
    return std::exchange (installedHandler(), std::move (handler));
}
} // namespace Platform
