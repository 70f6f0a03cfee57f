/*
 * Builds an isolated world for the engine's integration tests and runs its outside servers as
 * child processes. On the first run as root, the test binary restarts itself under `unshare -n` in
 * a loopback-only network namespace. Environment gives the run temporary home, tmp and work
 * folders and a sound server. Registrar (Kamailio), SippPeer and PacketCapture (tcpdump) start
 * their programs with stopWithParent, so none outlives the test. The engine's C callbacks append
 * to a mutex-guarded singleton Recorder, which the test thread polls through waitFor. CallTestBed
 * starts, in a fixed order, the sound server, the registrar, the engine load, its init and one
 * account registration.
 */
#include "EngineHarness.h"

#include "engine/EngineLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

namespace EngineHarness {

namespace {

// Only the presence of this variable counts, never its value. A re-executed run learns from it
// that it is already inside the namespace, and privateNetwork() reads the same mark.
constexpr const char* NamespaceMark = "QUARN_TEST_PRIVATE_NETWORK";

// Output is merged so that only completion matters. The result is true only for a normal exit with
// code 0 within `ms`. A timeout kills the process, allows one more second for it to finish, and
// counts as failure.
bool runQuietly(const QString& program, const QStringList& arguments, int ms = 5000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(ms)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The child is sent SIGTERM when the test process ends, however it ends.
void stopWithParent(QProcess& process)
{
    // The modifier runs in the forked child between fork and exec, so the death signal belongs to
    // the server process itself. It must therefore be set before start().
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Sends SIGTERM first and allows 3 s, then SIGKILL with 2 s more. A process that never started or
// has already ended is left alone.
void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

// /proc/net/dev lists every interface of the current network namespace, and a namespace fresh from
// `unshare -n` holds only lo. An unreadable file gives false, so it counts as not private.
bool onlyLoopback()
{
    QFile devices(QStringLiteral("/proc/net/dev"));
    if (!devices.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = devices.readAll().split('\n');
    for (int i = 2; i < lines.size(); ++i) { // two lines of column titles
        // Each data line reads "  name: counters", so the trimmed text before the first colon is
        // the interface name. The empty piece after the final newline gives an empty name and is
        // skipped.
        const QByteArray name = lines[i].split(':').value(0).trimmed();
        if (!name.isEmpty() && name != "lo")
            return false;
    }
    return true;
}

} // namespace

// Works in two passes. The first run, as root, sets the mark and replaces itself with `unshare -n
// -- <self> <args>`. The second run sees the mark, checks that it is alone, and sets up loopback.
// Without root, or without working namespaces, it returns and the tests run on the host network.
void enterPrivateNetwork(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(NamespaceMark)) {
        // Only in a namespace of our own (loopback alone) are the routes ours to change: a mark
        // inherited from elsewhere must not touch the host's network.
        if (!onlyLoopback()) {
            // With the mark gone, privateNetwork() reports false and tests that need the namespace
            // skip.
            unsetenv(NamespaceMark);
            return;
        }
        // Inside the namespace: bring loopback up and give it the default route.
        runQuietly(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                                          QStringLiteral("up")});
        // The mark is still set at this point, so setDefaultRoute's privateNetwork() check passes.
        setDefaultRoute(true);
        return;
    }
    // A trial `unshare -n true` shows that a namespace can be made before the process replaces
    // itself. Otherwise an unshare that fails after exec would end the run with unshare's error
    // instead of falling back to the host network.
    if (geteuid() != 0 ||
        !runQuietly(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")}))
        return;
    // Set before exec so the variable passes through unshare into the re-executed program.
    setenv(NamespaceMark, "1", 1);
    // argv for execvp, ending in nullptr. The std::string locals own the writable buffers and must
    // stay alive until execvp.
    std::vector<char*> arguments;
    // The program's own path, resolved now: under unshare, /proc/self/exe names unshare.
    char selfPath[4096] = {};
    // readlink writes no terminator. The zero-filled buffer, read with one byte held back, always
    // keeps one.
    if (readlink("/proc/self/exe", selfPath, sizeof selfPath - 1) <= 0)
        return;
    std::string unshare = "unshare", flag = "-n", separator = "--", self = selfPath;
    arguments.push_back(unshare.data());
    arguments.push_back(flag.data());
    arguments.push_back(separator.data());
    arguments.push_back(self.data());
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    // On success execvp does not return: the process image is replaced and main() runs again from
    // the start, inside the namespace.
    execvp("unshare", arguments.data());
    unsetenv(NamespaceMark); // exec failed: run here
}

bool privateNetwork()
{
    return qEnvironmentVariableIsSet(NamespaceMark);
}

// Outside the namespace both directions return false without running ip, so the host's routes are
// never changed. Otherwise the result is whether ip succeeded.
bool setDefaultRoute(bool present)
{
    if (!privateNetwork())
        return false;
    return runQuietly(QStringLiteral("ip"),
                      {QStringLiteral("route"), present ? QStringLiteral("add") : QStringLiteral("del"),
                       QStringLiteral("default"), QStringLiteral("dev"), QStringLiteral("lo")});
}

// The kernel picks an ephemeral UDP port, and when asked, TCP must also be able to listen on the
// same number. There are up to 50 tries, and 0 comes back if none worked. Both sockets close at
// the end of each iteration, so the port is released before the caller binds it.
quint16 freePort(bool tcpToo)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QUdpSocket udp;
        if (!udp.bind(QHostAddress::LocalHost, 0))
            continue;
        const quint16 port = udp.localPort();
        if (!tcpToo)
            return port;
        QTcpServer tcp;
        if (tcp.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

// The fixtures folder and the engine path are fixed at build time by compile definitions.
QString fixturesDir()
{
    return QStringLiteral(QUARN_FIXTURES_DIR);
}

QString enginePath()
{
    return QStringLiteral(QUARN_ENGINE_PATH);
}

// ---------------------------------------------------------------------------------------------

Environment::Environment()
{
    // For a look at the servers' and the engine's files after a failed run.
    if (qEnvironmentVariableIsSet("QUARN_KEEP_TEST_FILES")) {
        // QTemporaryDir normally deletes its folder on destruction; here the folder stays.
        m_root.setAutoRemove(false);
        qInfo("test files kept in %s", qPrintable(m_root.path()));
    }
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("tmp"));
    root.mkpath(QStringLiteral("work"));
    // Set in this process's environment, so the engine loaded in-process later and every child
    // started afterwards use tmp/ under the root. That is where engineFoldersLeft() looks.
    qputenv("TMPDIR", root.filePath(QStringLiteral("tmp")).toLocal8Bit());
    // HOME and the runtime folder (home/ and run/ here) are the sound server's and the engine's alike.
    m_sound = std::make_unique<PulseAudioServer>(m_root.path());
}

Environment::~Environment()
{
    // After this body, members are destroyed in reverse order: the sound server goes before the
    // temporary root is removed.
    stopSound();
}

QString Environment::home() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("home"));
}

QString Environment::work() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("work"));
}

bool Environment::startSound()
{
    return m_sound->start();
}

void Environment::stopSound()
{
    m_sound->stop();
}

QStringList Environment::filesUnderHome() const
{
    QStringList found;
    // Hidden files are included because dotfiles and dot-folders are typical leftovers. Paths are
    // made relative to home so the .config/pulse/ prefix test below works.
    QDirIterator it(home(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(home()).relativeFilePath(it.next());
        if (!path.startsWith(QLatin1String(".config/pulse/")))
            found << path;
    }
    return found;
}

QStringList Environment::engineFoldersLeft() const
{
    // Only direct children of tmp/ that match the engine's folder pattern are listed, hidden ones
    // included. There is no recursion.
    return QDir(QDir(m_root.path()).filePath(QStringLiteral("tmp")))
        .entryList({QStringLiteral("quarn-engine-*")}, QDir::Dirs | QDir::Hidden);
}

// ---------------------------------------------------------------------------------------------

bool TestCertificates::make(const QString& folder)
{
    // Stored first, because the lambda uses it as the working folder and the accessors build every
    // path from it.
    dir = folder;
    QDir().mkpath(dir);
    // Each call runs inside `dir`, so the relative file names below land there. The limit is 30 s,
    // and a non-zero exit counts as failure.
    const auto openssl = [this](const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(dir);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    // Each request makes a fresh P-256 key, left unencrypted by -nodes so servers can read it
    // without a passphrase.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Two self-signed CAs valid for two days, each with CA and certificate-signing key usages.
    // Only "ca" signs below, so other-ca serves as a CA that matches no chain.
    for (const QString& ca : {QStringLiteral("ca"), QStringLiteral("other-ca")}) {
        if (!openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                     QStringList{
                         QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"),
                         ca + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=Quarn test ") + ca,
                         QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                         QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}))
            return false;
    }
    // For each host: an extension file, then a CSR with a new key, then a signature by ca.
    // "elsewhere" gets the name elsewhere.invalid, a reserved top-level domain, so its certificate
    // never matches localhost.
    for (const QString& host : {QStringLiteral("localhost"), QStringLiteral("elsewhere")}) {
        QFile extensions(dir + QLatin1Char('/') + host + QStringLiteral(".ext"));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        const QString name = host == QLatin1String("localhost") ? host : QStringLiteral("elsewhere.invalid");
        extensions.write(QStringLiteral("subjectAltName=DNS:%1\nbasicConstraints=CA:FALSE\n"
                                        "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
                             .arg(name)
                             .toUtf8());
        extensions.close();
        if (!openssl(QStringList{QStringLiteral("req")} + ecKey +
                     QStringList{QStringLiteral("-keyout"), host + QStringLiteral(".key"),
                                 QStringLiteral("-out"), host + QStringLiteral(".csr"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=") + name}) ||
            !openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                      host + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                      QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                      QStringLiteral("-out"), host + QStringLiteral(".pem"), QStringLiteral("-days"),
                      QStringLiteral("2"), QStringLiteral("-extfile"), host + QStringLiteral(".ext")}))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

Registrar::Registrar(QString workDir) : m_dir(std::move(workDir)) {}

void Registrar::enableTls(const QString& certificate, const QString& key)
{
    m_tlsCertificate = certificate;
    m_tlsKey = key;
}

Registrar::~Registrar()
{
    stop();
}

bool Registrar::start(const QList<Subscriber>& subscribers)
{
    QDir().mkpath(m_dir);
    const QString database = m_dir + QStringLiteral("/subscriber.db");
    // Removing the file lets each start create the tables from scratch; CREATE TABLE on an
    // existing table would make sqlite3 fail.
    QFile::remove(database);
    // Kamailio's version table, with a row for the subscriber table, and a subscriber table with
    // the columns filled here.
    QString sql = QStringLiteral(
        "CREATE TABLE version(id INTEGER PRIMARY KEY, table_name TEXT, table_version INTEGER);"
        "INSERT INTO version(table_name, table_version) VALUES('subscriber', 7);"
        "CREATE TABLE subscriber(id INTEGER PRIMARY KEY, username TEXT NOT NULL, domain TEXT NOT NULL "
        "DEFAULT '',"
        " password TEXT NOT NULL DEFAULT '', ha1 TEXT NOT NULL DEFAULT '', ha1b TEXT NOT NULL DEFAULT '');");
    for (const Subscriber& s : subscribers) {
        // Test-made names only: letters and digits, no quoting needed.
        sql += QStringLiteral(
                   "INSERT INTO subscriber(username, domain, password) VALUES('%1', '127.0.0.1', '%2');")
                   .arg(s.user, s.password);
    }
    // sqlite3 takes the database path and the SQL as arguments and creates the file while running
    // it.
    if (!runQuietly(QStringLiteral("sqlite3"), {database, sql}))
        return false;

    // The main port serves both UDP and TCP, so TCP is checked too. The challenge port is only
    // checked for UDP.
    m_port = freePort(true);
    m_challengePort = freePort();
    QFile templateFile(fixturesDir() + QStringLiteral("/kamailio/kamailio.cfg.in"));
    if (!templateFile.open(QIODevice::ReadOnly))
        return false;
    QString config = QString::fromUtf8(templateFile.readAll());
    config.replace(QStringLiteral("@PORT@"), QString::number(m_port));
    config.replace(QStringLiteral("@CHALLENGE_PORT@"), QString::number(m_challengePort));
    config.replace(QStringLiteral("@MODULE_DIR@"), QStringLiteral(QUARN_KAMAILIO_MODULES));
    QStringList defines;
    // TLS is set up only when enableTls() came first. -A defines WITH_TLS for the configuration's
    // preprocessor, and the TLS placeholders are filled only here.
    if (!m_tlsCertificate.isEmpty()) {
        m_tlsPort = freePort(true);
        const QString tlsConfig = m_dir + QStringLiteral("/tls.cfg");
        QFile tlsFile(tlsConfig);
        if (!tlsFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // In the arg order, %1 is the key and %2 the certificate. Peer certificates are neither
        // required nor checked on either side.
        tlsFile.write(QStringLiteral("[server:default]\nmethod = TLSv1.2+\nverify_certificate = no\n"
                                     "require_certificate = no\nprivate_key = %1\ncertificate = %2\n"
                                     "[client:default]\nverify_certificate = no\nrequire_certificate = no\n")
                          .arg(m_tlsKey, m_tlsCertificate)
                          .toUtf8());
        tlsFile.close();
        config.replace(QStringLiteral("@TLS_PORT@"), QString::number(m_tlsPort));
        config.replace(QStringLiteral("@TLS_CONFIG@"), tlsConfig);
        defines << QStringLiteral("-A") << QStringLiteral("WITH_TLS");
    }
    // An absolute SQLite path is written with four slashes in all.
    config.replace(QStringLiteral("@DATABASE@"), QStringLiteral("/") + database);
    QFile configFile(m_dir + QStringLiteral("/kamailio.cfg"));
    if (!configFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    configFile.write(config.toUtf8());
    configFile.close();

    stopWithParent(m_process);
    // Both streams append to the one log that log() reads. Appending keeps the output of earlier
    // starts in the same folder.
    m_process.setStandardOutputFile(m_dir + QStringLiteral("/kamailio.log"), QIODevice::Append);
    m_process.setStandardErrorFile(m_dir + QStringLiteral("/kamailio.log"), QIODevice::Append);
    // -DD keeps Kamailio in the foreground so QProcess tracks the real server. -E logs to stderr
    // (hence the log file), -w sets the working folder, and -P writes a PID file.
    m_process.start(QStringLiteral("kamailio"),
                    QStringList{QStringLiteral("-f"), configFile.fileName(), QStringLiteral("-DD"),
                                QStringLiteral("-E"), QStringLiteral("-w"), m_dir, QStringLiteral("-P"),
                                m_dir + QStringLiteral("/kamailio.pid")} +
                        defines);
    if (!m_process.waitForStarted(5000))
        return false;
    // Ready once its TCP listener answers.
    QElapsedTimer timer;
    timer.start();
    // Probes TCP about every 50 ms for up to 10 s. It fails at once if the process exits, and
    // pauses 100 ms after the first accepted connection before reporting ready.
    while (timer.elapsed() < 10000) {
        if (m_process.state() != QProcess::Running)
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200)) {
            probe.disconnectFromHost();
            QThread::msleep(100);
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void Registrar::stop()
{
    stopProcess(m_process);
}

bool Registrar::running() const
{
    return m_process.state() == QProcess::Running;
}

QString Registrar::log() const
{
    QFile file(m_dir + QStringLiteral("/kamailio.log"));
    // The whole log, or an empty string when the file is missing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// ---------------------------------------------------------------------------------------------

PacketCapture::PacketCapture(QString file) : m_file(std::move(file)) {}

PacketCapture::~PacketCapture()
{
    stopProcess(m_process);
}

bool PacketCapture::start()
{
    // Must come before start(); see stopWithParent.
    stopWithParent(m_process);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -U: every packet reaches the file at once; -Z root: the file stays writable in a root-owned folder.
    m_process.start(QStringLiteral("tcpdump"),
                    {QStringLiteral("-i"), QStringLiteral("lo"), QStringLiteral("-n"), QStringLiteral("-U"),
                     QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("-Z"), QStringLiteral("root"),
                     QStringLiteral("-w"), m_file});
    if (!m_process.waitForStarted(5000))
        return false;
    // Ready once it says it listens.
    QElapsedTimer timer;
    timer.start();
    QByteArray said;
    // tcpdump prints "listening on" to stderr, merged here, once the capture is open. The loop
    // also ends early if the process exits.
    while (timer.elapsed() < 5000 && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(100);
        said += m_process.readAll();
        if (said.contains("listening on"))
            return true;
    }
    return false;
}

// Reads a classic pcap file: a 24-byte global header, then records made of a 16-byte header plus
// the captured bytes. Header fields are read little-endian (le32) and packet fields big-endian
// (u16), as networks send them.
QList<PacketCapture::Packet> PacketCapture::stop()
{
    QThread::msleep(200); // what is on its way still lands
    m_process.terminate();
    m_process.waitForFinished(3000);
    QList<Packet> packets;
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return packets;
    const QByteArray data = file.readAll();
    // A file shorter than the global header gives an empty list.
    if (data.size() < 24)
        return packets;
    const auto u16 = [&](qsizetype at) { return quint16((quint8(data[at]) << 8) | quint8(data[at + 1])); };
    const auto le32 = [&](qsizetype at) {
        return quint32(quint8(data[at])) | quint32(quint8(data[at + 1])) << 8 |
               quint32(quint8(data[at + 2])) << 16 | quint32(quint8(data[at + 3])) << 24;
    };
    // Loopback is written as Ethernet (1) or as Linux cooked capture (113, 276).
    const quint32 linkType = le32(20);
    // The link type is at offset 20 of the global header. The frame header sizes are Ethernet 14,
    // cooked v1 16 and cooked v2 20; any other type gives an empty list.
    const int linkHeader = linkType == 1 ? 14 : linkType == 113 ? 16 : linkType == 276 ? 20 : -1;
    if (linkHeader < 0)
        return packets;
    qsizetype at = 24;
    // The captured length sits at offset 8 of each record header, and the next record begins right
    // after the captured bytes. For example, a record at 24 with length 60 has its frame at 40 and
    // the next record at 100. A truncated last record ends the loop.
    while (at + 16 <= data.size()) {
        const qsizetype length = le32(at + 8);
        const qsizetype frame = at + 16;
        at = frame + length;
        if (at > data.size())
            break;
        const qsizetype ip = frame + linkHeader;
        // A 20-byte minimum IPv4 header must fit in the frame, and the version nibble must be 4.
        // IPv6 and others are skipped; `at` has already advanced, so continue is correct.
        if (ip + 20 > at || (quint8(data[ip]) >> 4) != 4)
            continue;
        // IHL counts 32-bit words: a first byte of 0x45 gives 5 × 4 = 20 bytes.
        const int ipHeader = (quint8(data[ip]) & 0x0f) * 4;
        // The IPv4 total length bounds the packet, capped at the captured end, so link-layer
        // padding is left out. For example, ip = 54 with total length 48 gives ipEnd = 102, unless
        // fewer bytes were captured.
        const qsizetype ipEnd = std::min<qsizetype>(at, ip + u16(ip + 2));
        const int protocol = quint8(data[ip + 9]);
        const qsizetype transport = ip + ipHeader;
        Packet packet;
        qsizetype payload = 0;
        // UDP's header is 8 bytes. TCP's data offset is the high nibble of byte 12, in words: 0x50
        // gives 20. Other protocols, and headers that do not fit, are skipped.
        if (protocol == 17 && transport + 8 <= ipEnd) {
            packet.udp = true;
            payload = transport + 8;
        } else if (protocol == 6 && transport + 20 <= ipEnd) {
            payload = transport + (quint8(data[transport + 12]) >> 4) * 4;
        } else {
            continue;
        }
        // Both UDP and TCP carry the source and destination ports in their first four bytes.
        packet.sourcePort = u16(transport);
        packet.destinationPort = u16(transport + 2);
        // If the TCP options run past ipEnd, the packet is still listed, with an empty payload.
        if (payload <= ipEnd)
            packet.payload = data.mid(payload, ipEnd - payload);
        packets << packet;
    }
    return packets;
}

// ---------------------------------------------------------------------------------------------

SippPeer::SippPeer(QString workDir) : m_dir(std::move(workDir))
{
    // Created at construction so SIPp's message, error and stderr files can be written there.
    QDir().mkpath(m_dir);
}

SippPeer::~SippPeer()
{
    stop();
}

bool SippPeer::launch(const QStringList& arguments, int calls)
{
    // Each launch takes a new port, and the file names derive from it. Instances sharing a folder
    // therefore never mix files, and after a relaunch messages() reads the newest run.
    m_port = freePort();
    m_name = QStringLiteral("sipp-%1").arg(m_port);
    QStringList all = arguments;
    // Its control socket too stays on loopback.
    if (calls > 1)
        all << QStringLiteral("-l") << QString::number(calls); // all at once
    // -i and -p fix the local address and port, and -ci keeps the control socket on loopback. -m
    // ends SIPp after `calls` calls, -nostdin drops keyboard control, and the 40 s global timeout
    // ends a stuck scenario. The traces go to per-instance files.
    all << QStringLiteral("-i") << QStringLiteral("127.0.0.1") << QStringLiteral("-ci")
        << QStringLiteral("127.0.0.1") << QStringLiteral("-p") << QString::number(m_port)
        << QStringLiteral("-m") << QString::number(calls) << QStringLiteral("-nostdin")
        << QStringLiteral("-timeout") << QStringLiteral("40s") << QStringLiteral("-trace_msg")
        << QStringLiteral("-message_file") << m_dir + QLatin1Char('/') + m_name + QStringLiteral(".messages")
        << QStringLiteral("-trace_err") << QStringLiteral("-error_file")
        << m_dir + QLatin1Char('/') + m_name + QStringLiteral(".errors");
    stopWithParent(m_process);
    // The screen output is dropped, and stderr is kept for errors().
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(m_dir + QLatin1Char('/') + m_name + QStringLiteral(".stderr"));
    m_process.start(QStringLiteral("sipp"), all);
    if (!m_process.waitForStarted(5000))
        return false;
    QThread::msleep(150); // its sockets are bound right after start-up
    return m_process.state() == QProcess::Running;
}

// Splits each "name=value" at its first '=', so "rtpport=6000" gives -key rtpport 6000. A key
// without '=' makes indexOf -1, and then both name and value are the whole string.
static QStringList keyArguments(const QStringList& keys)
{
    QStringList arguments;
    for (const QString& key : keys) {
        const auto split = key.indexOf(QLatin1Char('='));
        arguments << QStringLiteral("-key") << key.left(split) << key.mid(split + 1);
    }
    return arguments;
}

bool SippPeer::startServer(const QString& scenario, const QStringList& keys, const QStringList& extra)
{
    // The scenario is loaded from fixtures/sipp. `extra` follows the keys unchanged, and calls
    // stay at the default single call.
    return launch(QStringList{QStringLiteral("-sf"), fixturesDir() + QStringLiteral("/sipp/") + scenario} +
                  keyArguments(keys) + extra);
}

bool SippPeer::startClient(const QString& scenario, const QString& target, const QString& service,
                           const QStringList& keys, int calls)
{
    // The target comes first, as SIPp's positional remote address; -s sets the user part of the
    // request.
    return launch(QStringList{target, QStringLiteral("-sf"),
                              fixturesDir() + QStringLiteral("/sipp/") + scenario, QStringLiteral("-s"),
                              service} +
                      keyArguments(keys),
                  calls);
}

// Polls in 20 ms slices and processes events between them, so Qt sockets on this thread, such as
// RtpSink's, keep reading. On a timeout the process keeps running and -1 is returned; a crash also
// gives -1.
int SippPeer::waitForExit(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (m_process.state() != QProcess::NotRunning && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_process.waitForFinished(20);
    }
    if (m_process.state() != QProcess::NotRunning)
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void SippPeer::stop()
{
    stopProcess(m_process);
}

QString SippPeer::messages() const
{
    QFile file(m_dir + QLatin1Char('/') + m_name + QStringLiteral(".messages"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString SippPeer::errors() const
{
    QString text;
    // The trace file comes first, then stderr; a missing file is simply skipped.
    for (const char* suffix : {".errors", ".stderr"}) {
        QFile file(m_dir + QLatin1Char('/') + m_name + QLatin1String(suffix));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

RtpSink::RtpSink()
{
    // Binds an ephemeral loopback port at construction. Datagrams are read from the event loop via
    // readyRead, so the counts change only while the test thread processes events.
    m_socket.bind(QHostAddress::LocalHost, 0);
    m_port = m_socket.localPort();
    QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] { read(); });
}

int RtpSink::packetsOfType(int payloadType) const
{
    // m_types holds one entry per RTP packet received since the last reset().
    return static_cast<int>(m_types.count(payloadType));
}

// The decoded digits and the event-dedup state are kept; only the packet counts start over.
void RtpSink::reset()
{
    m_packets = 0;
    m_types.clear();
}

void RtpSink::read()
{
    // Indexed by event code: 0–9 are digits, then 10 '*', 11 '#', and 12–15 A–D.
    static const char Events[] = "0123456789*#ABCD";
    while (m_socket.hasPendingDatagrams()) {
        QByteArray datagram(static_cast<int>(m_socket.pendingDatagramSize()), Qt::Uninitialized);
        m_socket.readDatagram(datagram.data(), datagram.size());
        // RTP needs the 12-byte fixed header and version 2 in the top two bits of the first byte.
        if (datagram.size() < 12 || (static_cast<quint8>(datagram[0]) >> 6) != 2)
            continue; // not RTP
        ++m_packets;
        // The low seven bits of the second byte; the top bit is the marker.
        const int type = static_cast<quint8>(datagram[1]) & 0x7f;
        m_types << type;
        // Telephone events: a dynamic payload type whose payload is exactly one 4-byte event.
        if (type < 96 || datagram.size() != 16)
            continue;
        // RFC 4733: one event per RTP timestamp; its end is sent (three times) with the E bit.
        const quint32 timestamp = (quint32(quint8(datagram[4])) << 24) |
                                  (quint32(quint8(datagram[5])) << 16) | (quint32(quint8(datagram[6])) << 8) |
                                  quint32(quint8(datagram[7]));
        const int event = static_cast<quint8>(datagram[12]);
        // Event code in the first payload byte; the E bit is the top bit of the next byte.
        const bool end = static_cast<quint8>(datagram[13]) & 0x80;
        // Only the first end packet per timestamp counts, so three end packets give one digit,
        // while a repeated key, sent with a new timestamp, is kept. Codes of 16 and above are
        // ignored.
        if (end && event < 16 && (!m_haveEvent || timestamp != m_lastEventTimestamp)) {
            m_digits += QLatin1Char(Events[event]);
            m_lastEventTimestamp = timestamp;
            m_haveEvent = true;
        }
    }
}

// ---------------------------------------------------------------------------------------------

Recorder& Recorder::instance()
{
    // A function-local static: created on first use, with C++11 thread-safe initialisation, and
    // alive until exit, so late engine callbacks still have a target.
    static Recorder recorder;
    return recorder;
}

void Recorder::clear()
{
    // Every access takes m_mutex, because callbacks arrive on engine threads while the test thread
    // reads.
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

void Recorder::add(Event event)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
}

std::vector<Recorder::Event> Recorder::events() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock. The queries below scan this snapshot without holding
    // the lock.
    return m_events;
}

std::vector<int> Recorder::registrations() const
{
    std::vector<int> statuses;
    for (const Event& e : events()) {
        if (e.kind == Kind::Registration)
            statuses.push_back(e.value);
    }
    return statuses;
}

// Incoming events enter the call's sequence as value 2, in arrival order alongside the CallState
// values.
std::vector<int> Recorder::statesOf(int callId) const
{
    std::vector<int> states;
    for (const Event& e : events()) {
        if (e.id == callId && e.kind == Kind::CallState)
            states.push_back(e.value);
        else if (e.id == callId && e.kind == Kind::Incoming)
            states.push_back(2);
    }
    return states;
}

QString Recorder::incomingUri(int callId) const
{
    return textOf(Kind::Incoming, callId);
}

QString Recorder::textOf(Kind kind, int callId) const
{
    for (const Event& e : events()) {
        if (e.kind == kind && e.id == callId)
            return e.text;
    }
    return {};
}

// The most recent incoming call by arrival, or -1 when none came.
int Recorder::lastIncomingCall() const
{
    int id = -1;
    for (const Event& e : events()) {
        if (e.kind == Kind::Incoming)
            id = e.id;
    }
    return id;
}

int Recorder::holdConfirmations(int callId) const
{
    int count = 0;
    for (const Event& e : events()) {
        if (e.kind == Kind::HoldConfirm && e.id == callId)
            ++count;
    }
    return count;
}

std::vector<int> Recorder::endReasonsOf(int callId) const
{
    std::vector<int> reasons;
    for (const Event& e : events())
        if (e.kind == Kind::EndReason && e.id == callId)
            reasons.push_back(e.value);
    return reasons;
}

// False only when an EndReason follows the call's first CallState of 6. For example, reason then 6
// gives true, and 6 then reason gives false. A call that never reached 6 gives true.
bool Recorder::endReasonsBeforeEnd(int callId) const
{
    bool ended = false;
    for (const Event& e : events()) {
        if (e.id != callId)
            continue;
        if (e.kind == Kind::CallState && e.value == 6)
            ended = true;
        else if (e.kind == Kind::EndReason && ended)
            return false;
    }
    return true;
}

bool Recorder::waitFor(const std::function<bool()>& done, int ms)
{
    // QTest::qWaitFor calls `done` repeatedly while processing events and returns true as soon as
    // it holds, or false once `ms` has passed.
    return QTest::qWaitFor(done, ms);
}

bool Recorder::waitForRegistration(int status, int ms, int count)
{
    return waitFor(
        [&] {
            const auto statuses = registrations();
            // Counts matching statuses, so count = 2 waits for a second 200 after a
            // re-registration.
            return std::count(statuses.begin(), statuses.end(), status) >= count;
        },
        ms);
}

bool Recorder::waitForState(int callId, int state, int ms)
{
    return waitFor(
        [&] {
            const auto states = statesOf(callId);
            return std::find(states.begin(), states.end(), state) != states.end();
        },
        ms);
}

int recordRegState(int, int sipStatus)
{
    // Every callback appends one event and returns 1. Registration events carry id 0 because the
    // first argument is ignored, and C strings become QStrings before the event is stored.
    Recorder::instance().add({Recorder::Kind::Registration, 0, sipStatus, {}});
    return 1;
}

int recordCallState(int callId, int state)
{
    Recorder::instance().add({Recorder::Kind::CallState, callId, state, {}});
    return 1;
}

int recordCallIncoming(int callId, const char* callerUri)
{
    Recorder::instance().add({Recorder::Kind::Incoming, callId, 2, QString::fromLocal8Bit(callerUri)});
    return 1;
}

int recordDtmfDigit(int callId, int digit)
{
    Recorder::instance().add({Recorder::Kind::Dtmf, callId, digit, {}});
    return 1;
}

int recordTransferRequest(int callId, const char* targetUri)
{
    Recorder::instance().add({Recorder::Kind::TransferRequest, callId, 0, QString::fromLocal8Bit(targetUri)});
    return 1;
}

int recordCallRedirected(int callId, const char* targetUri)
{
    Recorder::instance().add({Recorder::Kind::Redirected, callId, 0, QString::fromLocal8Bit(targetUri)});
    return 1;
}

int recordCallHoldConfirm(int callId)
{
    Recorder::instance().add({Recorder::Kind::HoldConfirm, callId, 0, {}});
    return 1;
}

int recordCallEndReason(int callId, int reason)
{
    Recorder::instance().add({Recorder::Kind::EndReason, callId, reason, {}});
    return 1;
}

// ---------------------------------------------------------------------------------------------

CallTestBed::CallTestBed() : m_registrar(m_environment.work() + QStringLiteral("/kamailio")) {}

CallTestBed::~CallTestBed()
{
    stop();
}

// The order matters. Sound comes first for the engine, and the registrar must run before the
// account registers. The callback is installed before registerAccount so its results reach the
// Recorder. Parts that started stay running until stop() or the destructor, even when a later step
// fails.
QString CallTestBed::start(const Subscriber& subscriber, int firstRtpPort, int sipPort)
{
    if (!m_environment.startSound())
        return QStringLiteral("PulseAudio did not start");
    if (!m_registrar.start({subscriber}))
        return QStringLiteral("Kamailio did not start: ") + m_registrar.log();
    m_engine = std::make_unique<EngineLibrary>(enginePath());
    if (!m_engine->load())
        return m_engine->errorString();
    m_engine->setRegStateCallback(&recordRegState);
    // With sipPort 0, the engine picks its own SIP port.
    m_engine->init(4, sipPort);
    // The account targets the registrar's main port. The Recorder is not cleared here, so a 200
    // recorded before this start also satisfies the wait below.
    const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(subscriber.user).arg(m_registrar.port());
    m_accountId = m_engine->registerAccount(uri, uri, QStringLiteral("*"), subscriber.user,
                                            subscriber.password, QString(), 1, 300, firstRtpPort, 30, 1);
    if (!Recorder::instance().waitForRegistration(200, 10000))
        return QStringLiteral("the engine did not register");
    return QString();
}

void CallTestBed::stop()
{
    // The engine shuts down first, while the registrar and sound server it talks to are still
    // running. After the reset, a second stop() skips the engine.
    if (m_engine && m_engine->isLoaded())
        m_engine->shutdown();
    m_engine.reset();
    m_registrar.stop();
    m_environment.stopSound();
}

std::unique_ptr<SippPeer> CallTestBed::answeringPeer(const RtpSink& sink, int codec, const QString& codecName)
{
    // Each peer keeps its files in work/sipp. When the start fails, the peer is destroyed on
    // return, which stops its process.
    auto peer = std::make_unique<SippPeer>(m_environment.work() + QStringLiteral("/sipp"));
    if (!peer->startServer(QStringLiteral("uas-answer.xml"),
                           {QStringLiteral("rtpport=%1").arg(sink.port()),
                            QStringLiteral("codec=%1").arg(codec), QStringLiteral("codecname=") + codecName}))
        return nullptr;
    return peer;
}

} // namespace EngineHarness
