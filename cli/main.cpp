#include "cli/CliRunner.h"

#include "files/InterruptCleanup.h"
#include "files/PathUtils.h"
#include "job/ShownText.h"
#include "text/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace {

bool StdoutIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

// The arguments as the system gave them: on POSIX systems each byte of a name that is not
// valid UTF-8 is kept (see PathFromNative), where Qt's own list would replace it.
QStringList Arguments(int argc, char** argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return args;
#else
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(tarvelo::PathFromNative(argv[i]));
    return args;
#endif
}

QString CurrentDir()
{
#ifndef _WIN32
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer))
        return tarvelo::PathFromNative(buffer);
#endif
    return QDir::currentPath();
}

int Run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tarvelo::CliEnvironment env;
    env.currentDir = CurrentDir();
    env.program = tarvelo::ProgramFolders::OfThisProgram();
    env.out = &std::cout;
    env.err = &std::cerr;
    env.terminal = StdoutIsTerminal();
    env.noColor = qgetenv("NO_COLOR");
    env.term = qgetenv("TERM");
    return tarvelo::RunCli(Arguments(argc, argv), env);
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8); // the log lines are printed in UTF-8
    // Byte for byte what the command prints elsewhere: lines end in LF, not CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    // The log goes to the standard handles in the pieces it is printed in. Through the C
    // library's own FILE streams a piece larger than their buffer reached a character device
    // (a console, NUL) as one write per byte after its first whole buffer (seen under Wine).
    std::ios::sync_with_stdio(false);
#else
    // A reader that goes away (| head) shows as a failed write: the run then ends after the
    // document in hand, whole, instead of being killed in the middle of it.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    tarvelo::InstallInterruptCleanup();
    int status = 2;
    try {
        status = Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "tarvelo-cli: " << tarvelo::ShownText(tarvelo::ErrorMessage(e)).toStdString()
                  << std::endl;
        return 2;
    } catch (...) {
        std::cerr << "tarvelo-cli: " << QStringLiteral("予期しないエラーが発生しました").toStdString() << std::endl;
        return 2;
    }
#ifndef _WIN32
    if (status == tarvelo::kOutputLostStatus) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
#endif
    return status;
}
