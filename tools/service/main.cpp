/*
 * Starts the reference service. It parses and checks the options, raises the open-file limit and
 * derives the connection cap from it, opens the store and can seed the demo account. It then
 * starts the HTTP server and the transfer server, which share one ConnectionPolicy. Seeding runs
 * before either port listens, and the HTTP server listens before the transfer store opens. The
 * ports are printed only once both servers listen. Bad options end with exit code 2; failing to
 * open or to listen ends with 1 and a message on stderr.
 */
#include "apirouter.h"
#include "demoseed.h"
#include "httpserver.h"
#include "servicestore.h"
#include "servicetransferstore.h"
#include "transferserver/transferserver.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

#include <sys/resource.h>

namespace {

// A flood of idle clients is met by the connection limit rather than by running out of descriptors:
// the soft limit is raised as far as the hard one allows, and returned.
rlim_t raiseOpenFileLimit()
{
    rlimit limit{};
    // When the limit cannot be read, 1024 is taken as the soft limit.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 1024;
    }
    // setrlimit's result is not needed: the following getrlimit reads back whatever limit is in
    // force. For example, soft 1024 and hard 1048576 return 1048576 when the raise succeeds, else
    // 1024.
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur;
}

// Descriptors kept for the store, the chunk files and the Qt runtime, beyond the two ports' clients.
constexpr rlim_t ReservedDescriptors = 256;

} // namespace

// movira-service: the reference cloud service on 127.0.0.1. Prints its chosen ports as "tcp-port N"
// and then "http-port N" (flushed) once it listens, so that scripts and tests can read them.
int main(int argc, char** argv)
{
    // Strip pages are painted with fonts but no window is ever shown: the offscreen platform suffices.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Only when unset, so a platform chosen by the caller's environment wins.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reference cloud service of the recorder companion"));
    parser.addHelpOption();
    // Both ports default to "0", a free port chosen at listen time; the real ports are printed at
    // the end.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("HTTP port (0: any free port)"),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption tcpPortOption(QStringLiteral("tcp-port"),
                                           QStringLiteral("transfer port (0: any free port)"), QStringLiteral("port"),
                                           QStringLiteral("0"));
    const QCommandLineOption dataOption(QStringLiteral("data-dir"), QStringLiteral("folder of the service's storage"),
                                        QStringLiteral("dir"));
    // The default values are ConnectionPolicy's own, so leaving the options out keeps the policy's
    // timings and cap.
    const QCommandLineOption idleOption(
        QStringLiteral("idle-timeout-ms"),
        QStringLiteral("close an HTTP or transfer connection that makes no progress for this long (default 60000)"),
        QStringLiteral("ms"), QString::number(ConnectionPolicy().idleTimeout.count()));
    const QCommandLineOption exchangeOption(
        QStringLiteral("exchange-timeout-ms"),
        QStringLiteral("close a connection whose request, or the reading of whose answer, takes longer (default 120000)"),
        QStringLiteral("ms"), QString::number(ConnectionPolicy().exchangeDeadline.count()));
    const QCommandLineOption maxConnectionsOption(
        QStringLiteral("max-connections"),
        QStringLiteral("connections each port holds at once; more are closed at once (default 8192, fewer when "
                       "the open-file limit is lower)"),
        QStringLiteral("count"), QString::number(ConnectionPolicy().maxConnections));
    const QCommandLineOption seedOption(QStringLiteral("seed-demo"),
                                        QStringLiteral("create a demo account with a recorder and reports"));
    // Failure switches of the transfer endpoint, for tests that interrupt transfers.
    const QCommandLineOption dropOption(QStringLiteral("drop-after-chunks"),
                                        QStringLiteral("close the connection, unanswered, on the K-th upload chunk"),
                                        QStringLiteral("K"));
    const QCommandLineOption dropEachOption(
        QStringLiteral("drop-every-connection-at-chunk"),
        QStringLiteral("close every connection, unanswered, on its own K-th upload chunk"), QStringLiteral("K"));
    const QCommandLineOption failOption(QStringLiteral("fail-flag"),
                                        QStringLiteral("answer every transfer request with failure flag 1"));
    const QCommandLineOption delayOption(QStringLiteral("delay-ms"), QStringLiteral("wait before each transfer answer"),
                                         QStringLiteral("ms"));
    parser.addOptions(
        {portOption, tcpPortOption, dataOption, idleOption, exchangeOption, maxConnectionsOption, seedOption, dropOption, dropEachOption,
         failOption, delayOption});
    // QCommandLineParser::process exits the program itself on --help or on an unknown option.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(dataOption)) {
        err << "movira-service: --data-dir is required" << Qt::endl;
        return 2;
    }
    bool portOk = false;
    bool tcpPortOk = false;
    // toUInt fails on negative or non-numeric text. The 65535 bound matters because both values
    // are later cast to quint16, which would wrap.
    const uint port = parser.value(portOption).toUInt(&portOk);
    const uint tcpPort = parser.value(tcpPortOption).toUInt(&tcpPortOk);
    if (!portOk || port > 65535 || !tcpPortOk || tcpPort > 65535) {
        err << "movira-service: bad --port or --tcp-port" << Qt::endl;
        return 2;
    }
    bool idleOk = false;
    bool exchangeOk = false;
    bool maxConnectionsOk = false;
    const int idleMs = parser.value(idleOption).toInt(&idleOk);
    const int exchangeMs = parser.value(exchangeOption).toInt(&exchangeOk);
    const int maxConnections = parser.value(maxConnectionsOption).toInt(&maxConnectionsOk);
    // All three must parse and be positive.
    if (!idleOk || idleMs <= 0 || !exchangeOk || exchangeMs <= 0 || !maxConnectionsOk || maxConnections <= 0) {
        err << "movira-service: bad --idle-timeout-ms, --exchange-timeout-ms or --max-connections" << Qt::endl;
        return 2;
    }
    const rlim_t openFiles = raiseOpenFileLimit();
    ConnectionPolicy policy;
    policy.idleTimeout = std::chrono::milliseconds(idleMs);
    policy.exchangeDeadline = std::chrono::milliseconds(exchangeMs);
    // The two ports share the descriptors left after the reserve, so each gets half. With a limit
    // of 1024: (1024 − 256) / 2 = 384, so the default 8192 becomes 384 per port. At 512 or less,
    // each port holds one connection.
    policy.maxConnections = openFiles > 2 * ReservedDescriptors
        ? int(std::min<rlim_t>(rlim_t(maxConnections), (openFiles - ReservedDescriptors) / 2))
        : 1;
    bool dropOk = true;
    bool delayOk = true;
    // -1 means the switch is off. Given values must be at least 1, and a negative delay is
    // refused.
    const int dropAfter = parser.isSet(dropOption) ? parser.value(dropOption).toInt(&dropOk) : -1;
    bool dropEachOk = true;
    const int dropEach = parser.isSet(dropEachOption) ? parser.value(dropEachOption).toInt(&dropEachOk) : -1;
    const int delayMs = parser.isSet(delayOption) ? parser.value(delayOption).toInt(&delayOk) : 0;
    if (!dropOk || (parser.isSet(dropOption) && dropAfter < 1) || !dropEachOk
        || (parser.isSet(dropEachOption) && dropEach < 1) || !delayOk || delayMs < 0) {
        err << "movira-service: bad --drop-after-chunks, --drop-every-connection-at-chunk or --delay-ms" << Qt::endl;
        return 2;
    }
    // The store is opened before anything listens, so no request arrives before it.
    ServiceStore store;
    if (!store.open(parser.value(dataOption))) {
        err << "movira-service: cannot open the store: " << store.error() << Qt::endl;
        return 1;
    }
    ApiRouter router(store);
    // The demo lines go into the same buffered stdout stream as the port lines. They leave with
    // the flush of Qt::endl on the http-port line, before it.
    if (parser.isSet(seedOption)) {
        const std::optional<DemoAccount> demo = DemoSeed::seed(store, router);
        if (!demo) {
            err << "movira-service: seeding failed: " << store.error() << Qt::endl;
            return 1;
        }
        out << "demo-user " << demo->userNumber << '\n'
            << "demo-password " << demo->password << '\n'
            << "demo-device " << demo->deviceNumber << '\n';
    }
    // The handler holds the router by reference; the router lives until main returns, after the
    // event loop ends.
    HttpServer http([&router](const HttpRequest& request) { return router.handle(request); }, &app);
    http.setPolicy(policy);
    if (!http.listen(static_cast<quint16>(port))) {
        err << "movira-service: cannot listen on port " << port << Qt::endl;
        return 1;
    }
    // A second handle on the same database, strip folder and demo folder, used by the transfer
    // server.
    ServiceTransferStore transferStore;
    if (!transferStore.open(store.databasePath(), store.stripFolder(), store.demoFolder())) {
        err << "movira-service: cannot open the store for transfers" << Qt::endl;
        return 1;
    }
    TransferServer transfer(transferStore, store.transferFolder());
    transfer.setPolicy(policy);
    // The fault switches take effect only when their options are set: -1, -1, false and 0
    // otherwise.
    transfer.faults().dropAfterChunks = dropAfter;
    transfer.faults().dropEachConnectionAt = dropEach;
    transfer.faults().failFlag = parser.isSet(failOption);
    transfer.faults().delayMs = delayMs;
    if (!transfer.listen(static_cast<quint16>(tcpPort))) {
        err << "movira-service: cannot listen on transfer port " << tcpPort << Qt::endl;
        return 1;
    }
    // Scripts read "tcp-port" first and then "http-port". Qt::endl flushes both lines, and any
    // demo lines before them.
    out << "tcp-port " << transfer.port() << '\n';
    out << "http-port " << http.port() << Qt::endl;
    return QGuiApplication::exec();
}
