// Benchmark of web-link checking: the real headless command on a document with 60 web links to
// four loopback servers that answer each request after 200 ms (and to one port where nothing
// listens), once with probes side by side and once one at a time. Prints both times and whether
// the two logs are identical. Goal: side by side at least 10 times faster, logs identical.
//
//   tarvelo-probe-bench [--cli PATH] [--delay-ms N]

#include "support/LoopbackHttpServer.h"
#include "text/CodePage.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using tarvelo::test::CannedAnswer;
using tarvelo::test::LoopbackHttpServer;

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "probe-bench: %s\n", message.c_str());
    std::exit(2);
}

// A loopback port that nothing listens on: bound once, then released.
quint16 DeadPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        Fail("cannot find a free loopback port");
    const quint16 port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// 60 links: on each of the four hosts 14 links to 10 pages (4 pages linked twice, as a bill links
// the same site in several places), and 4 links to the dead port. With two probes per host at once
// the side-by-side job needs 5 rounds of answers per host; one at a time, one round per link.
QByteArray Document(const std::vector<std::unique_ptr<LoopbackHttpServer>>& servers, quint16 deadPort)
{
    QStringList lines{"<html><body>"};
    for (int i = 0; i < 14; ++i) {
        const int page = i < 10 ? i : (i - 10) * 2; // the last four repeat pages 0, 2, 4, 6
        for (const auto& server : servers)
            lines.append(QStringLiteral("<p><a href=\"%1\">参考資料</a></p>")
                             .arg(server->url(QStringLiteral("/page%1.htm").arg(page))));
        if (i % 3 == 2)
            lines.append(QStringLiteral("<p><a href=\"http://127.0.0.1:%1/gone%2.htm\">旧資料</a></p>")
                             .arg(deadPort)
                             .arg(i));
    }
    lines.append("</body></html>");
    return tarvelo::TextToAnsi(lines.join("\r\n") + "\r\n");
}

struct Run {
    double seconds = 0;
    QByteArray log;
};

Run RunCli(const QString& cli, const QString& document, const QByteArray& bytes, bool oneAtATime)
{
    QFile file(document);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("cannot write the document");
    file.close();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (oneAtATime)
        environment.insert("TARVELO_ONE_AT_A_TIME_PROBES", "1");
    else
        environment.remove("TARVELO_ONE_AT_A_TIME_PROBES");
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(cli, {document});
    if (!process.waitForFinished(10 * 60 * 1000))
        Fail("the headless command did not finish");
    return Run{timer.nsecsElapsed() / 1e9, process.readAllStandardOutput()};
}

} // namespace

int main(int argc, char** argv)
{
    QString cli = QStringLiteral(TARVELO_CLI_BINARY);
    int delayMs = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cli" && i + 1 < argc)
            cli = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--delay-ms" && i + 1 < argc)
            delayMs = std::atoi(argv[++i]);
        else
            Fail("usage: tarvelo-probe-bench [--cli PATH] [--delay-ms N]");
    }

    std::vector<std::unique_ptr<LoopbackHttpServer>> servers;
    for (int i = 0; i < 4; ++i) {
        servers.push_back(std::make_unique<LoopbackHttpServer>());
        servers.back()->setDefaultAnswer(
            CannedAnswer::Status(200, "OK").after(std::chrono::milliseconds(delayMs)));
    }
    servers[3]->setAnswer("/page3.htm",
                          CannedAnswer::Status(404, "Not Found").after(std::chrono::milliseconds(delayMs)));

    QTemporaryDir folder;
    if (!folder.isValid())
        Fail("cannot create a temporary folder");
    const QString document = folder.filePath("gian.htm");
    const QByteArray bytes = Document(servers, DeadPort());

    const Run concurrent = RunCli(cli, document, bytes, false);
    int requestsConcurrent = 0;
    for (const auto& server : servers)
        requestsConcurrent += server->connections();
    const Run oneAtATime = RunCli(cli, document, bytes, true);
    int requestsAll = 0;
    for (const auto& server : servers)
        requestsAll += server->connections();

    std::printf("60 web links, answers after %d ms, 4 servers and one dead port\n", delayMs);
    std::printf("%-14s %8s %10s\n", "design", "seconds", "requests");
    std::printf("%-14s %8.3f %10d\n", "side by side", concurrent.seconds, requestsConcurrent);
    std::printf("%-14s %8.3f %10d\n", "one at a time", oneAtATime.seconds, requestsAll - requestsConcurrent);
    std::printf("speed-up: %.1f times; logs identical: %s (%lld lines)\n",
                oneAtATime.seconds / concurrent.seconds, concurrent.log == oneAtATime.log ? "yes" : "NO",
                qsizetype(concurrent.log.count('\n')) + 0LL);
    return concurrent.log == oneAtATime.log ? 0 : 1;
}
