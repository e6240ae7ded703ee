#include "platform/PlatformOpen.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>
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

bool startDetached (const juce::StringArray& command)
{
    std::vector<std::string> arguments;
    for (const auto& argument : command)
        arguments.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    // The opener has nothing to read from the host, nor should it inherit the host's terminal input.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t child = 0;
    const auto result = posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (result != 0)
        return false;

    // Reaped on a thread of its own so the host is left with no zombie and never waits for it.
    std::thread ([child] { waitpid (child, nullptr, 0); }).detach();
    return true;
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
