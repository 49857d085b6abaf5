#include "cli/CliRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    tarvelo::CliEnvironment env;
    env.currentDir = QDir::currentPath();
    env.executableDir = QCoreApplication::applicationDirPath();
    env.out = &std::cout;
    env.err = &std::cerr;
    env.colour = isatty(STDOUT_FILENO);
    return tarvelo::RunCli(args, env);
}
