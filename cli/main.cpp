#include "cli/CliRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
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

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8); // the log lines are printed in UTF-8
#endif
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    tarvelo::CliEnvironment env;
    env.currentDir = QDir::currentPath();
    env.executableDir = QCoreApplication::applicationDirPath();
    env.out = &std::cout;
    env.err = &std::cerr;
    env.colour = StdoutIsTerminal();
    return tarvelo::RunCli(args, env);
}
