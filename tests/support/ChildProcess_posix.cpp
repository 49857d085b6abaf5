/*
 * Forks a child that lowers its own file size limit, runs the check there and hands the result
 * back as its exit status.
 */
#include "support/ChildProcess.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvelo::test {

bool InChildWithFileSizeLimit(long maxBytes, const std::function<bool()>& check)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(maxBytes), rlim_t(maxBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    // A failed fork or a child ended by a signal counts as false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

} // namespace tarvelo::test
