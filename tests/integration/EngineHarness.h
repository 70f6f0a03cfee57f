#pragma once

#include "PulseAudioServer.h"

// What the engine's integration tests and its benchmark share: a private network and home for the
// run, a PulseAudio with null devices, a Kamailio registrar, SIPp peers, a socket that plays the
// media side of a peer, and a recorder for the engine's callbacks. Every server is started here, on
// loopback, and stopped by its own process handle or PID.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUdpSocket>

class EngineLibrary;

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace EngineHarness {

// Moves the program into a network namespace of its own (only loopback, with a default route over
// it) by running itself again under `unshare -n`. Does nothing when that is not possible; then
// privateNetwork() is false and tests that need it skip. Call first thing in main().
void enterPrivateNetwork(int argc, char** argv);
bool privateNetwork();
// Adds or removes the namespace's default route (the engine's sign of a working network).
bool setDefaultRoute(bool present);

// A free loopback port for UDP (and TCP when asked).
quint16 freePort(bool tcpToo = false);

QString fixturesDir();
QString enginePath();

// HOME, XDG_RUNTIME_DIR and TMPDIR in temporary folders, and a PulseAudio with a null sink and source.
class Environment
{
public:
    Environment();
    ~Environment();
    bool startSound();
    void stopSound();
    qint64 soundServerPid() const { return m_sound->processId(); }
    const PulseAudioServer& sound() const { return *m_sound; }
    QString home() const;
    QString work() const;
    // Files the run left under HOME, apart from what the sound client library keeps there.
    QStringList filesUnderHome() const;
    // Engine folders left in the temporary folder.
    QStringList engineFoldersLeft() const;

private:
    QTemporaryDir m_root;
    std::unique_ptr<PulseAudioServer> m_sound;
};

struct Subscriber
{
    QString user;
    QString password;
};

// A CA made for the run and what it signed, in one folder (openssl): ca.pem; other-ca.pem, a CA
// that signed nothing here; localhost.pem/.key, a server certificate for "localhost"; and
// elsewhere.pem/.key, one for another host name, from the same CA.
struct TestCertificates
{
    QString dir;
    bool make(const QString& folder);
    QString ca() const { return dir + QStringLiteral("/ca.pem"); }
    QString otherCa() const { return dir + QStringLiteral("/other-ca.pem"); }
    QString certificate(const QString& name) const
    {
        return dir + QLatin1Char('/') + name + QStringLiteral(".pem");
    }
    QString key(const QString& name) const { return dir + QLatin1Char('/') + name + QStringLiteral(".key"); }
};

// Kamailio on loopback, with a subscriber table made for this run.
class Registrar
{
public:
    explicit Registrar(QString workDir);
    ~Registrar();
    // SIP over TLS as well, with this certificate and key, on tlsPort(); call before start().
    void enableTls(const QString& certificate, const QString& key);
    quint16 tlsPort() const { return m_tlsPort; }
    bool start(const QList<Subscriber>& subscribers);
    void stop();
    bool running() const;
    quint16 port() const { return m_port; }                   // UDP and TCP; wrong password: 403
    quint16 challengePort() const { return m_challengePort; } // UDP; wrong password: 401 again
    QString log() const;

private:
    QString m_dir;
    quint16 m_port = 0;
    quint16 m_challengePort = 0;
    quint16 m_tlsPort = 0;
    QString m_tlsCertificate;
    QString m_tlsKey;
    QProcess m_process;
};

// Every packet on loopback while it runs (tcpdump into a file), read back as IPv4 UDP and TCP
// segments with their payloads.
class PacketCapture
{
public:
    struct Packet
    {
        bool udp = false;
        quint16 sourcePort = 0;
        quint16 destinationPort = 0;
        QByteArray payload;
    };

    explicit PacketCapture(QString file);
    ~PacketCapture();
    bool start();
    // Stops the capture and reads the file.
    QList<Packet> stop();

private:
    QString m_file;
    QProcess m_process;
};

// One SIPp instance running one of our scenarios (fixtures/sipp), for a single call unless told.
class SippPeer
{
public:
    explicit SippPeer(QString workDir);
    ~SippPeer();
    // Waits for incoming calls on its own port. `keys` fill the scenario's [key] fields.
    bool startServer(const QString& scenario, const QStringList& keys = {}, const QStringList& extra = {});
    // Calls `target` (host:port) asking for user `service`; `calls` calls at once, all from the same
    // address.
    bool startClient(const QString& scenario, const QString& target, const QString& service,
                     const QStringList& keys = {}, int calls = 1);
    quint16 port() const { return m_port; }
    // Waits for SIPp to finish; its exit code (0: the call went as the scenario says), or -1.
    int waitForExit(int ms);
    void stop();
    // Every message SIPp sent and received.
    QString messages() const;
    QString errors() const;

private:
    bool launch(const QStringList& arguments, int calls = 1);
    QString m_dir;
    QString m_name;
    quint16 m_port = 0;
    QProcess m_process;
};

// The media side of a SIPp peer: counts the RTP it receives, by payload type, and decodes
// telephone events.
class RtpSink
{
public:
    RtpSink();
    quint16 port() const { return m_port; }
    int packets() const { return m_packets; }
    int packetsOfType(int payloadType) const;
    void reset();
    QString digits() const { return m_digits; }

private:
    void read();
    QUdpSocket m_socket;
    quint16 m_port = 0;
    int m_packets = 0;
    QList<int> m_types;
    QString m_digits;
    quint32 m_lastEventTimestamp = 0;
    bool m_haveEvent = false;
};

// Records every callback of the engine, from whatever thread it comes.
class Recorder
{
public:
    enum class Kind
    {
        Registration,
        CallState,
        Incoming,
        Dtmf,
        HoldConfirm,
        TransferRequest,
        Redirected,
        EndReason
    };
    struct Event
    {
        Kind kind;
        int id;
        int value;
        QString text;
    };

    static Recorder& instance();
    void clear();
    std::vector<Event> events() const;
    std::vector<int> registrations() const;
    std::vector<int> statesOf(int callId) const;
    QString incomingUri(int callId) const;
    // The text of the first event of `kind` for `callId`; empty when none came.
    QString textOf(Kind kind, int callId) const;
    int lastIncomingCall() const;
    int holdConfirmations(int callId) const;
    // What the call's end-reason callbacks told, and whether each came before the call's state 6.
    std::vector<int> endReasonsOf(int callId) const;
    bool endReasonsBeforeEnd(int callId) const;
    // Waits (processing events) until `done` holds or `ms` passed.
    bool waitFor(const std::function<bool()>& done, int ms);
    bool waitForRegistration(int status, int ms, int count = 1);
    bool waitForState(int callId, int state, int ms);

    void add(Event event);

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

// What the call tests start from: sound, a registrar that knows one subscriber, and the engine
// loaded, initialised and registered as that subscriber over UDP, its registration results going to
// the recorder. The call callbacks are the test's to hand over.
class CallTestBed
{
public:
    CallTestBed();
    ~CallTestBed();

    // Empty when everything runs; otherwise what failed. `sipPort` is the engine's (0: any).
    QString start(const Subscriber& subscriber, int firstRtpPort = 0, int sipPort = 0);
    // Shuts the engine down and stops the registrar and the sound; the environment stays for checks.
    void stop();

    Environment& environment() { return m_environment; }
    Registrar& registrar() { return m_registrar; }
    EngineLibrary& engine() { return *m_engine; }
    int accountId() const { return m_accountId; }

    // A peer that answers with one codec and sends its media to `sink`; nullptr when it did not start.
    std::unique_ptr<SippPeer> answeringPeer(const RtpSink& sink, int codec = 0,
                                            const QString& codecName = QStringLiteral("PCMU"));

private:
    Environment m_environment;
    Registrar m_registrar;
    std::unique_ptr<EngineLibrary> m_engine;
    int m_accountId = -1;
};

// The C callbacks, writing into the recorder.
int recordRegState(int unused, int sipStatus);
int recordCallState(int callId, int state);
int recordCallIncoming(int callId, const char* callerUri);
int recordDtmfDigit(int callId, int digit);
int recordCallHoldConfirm(int callId);
int recordTransferRequest(int callId, const char* targetUri);
int recordCallRedirected(int callId, const char* targetUri);
int recordCallEndReason(int callId, int reason);

} // namespace EngineHarness

#define QUARN_INTEGRATION_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        EngineHarness::enterPrivateNetwork(argc, argv);                                                      \
        QCoreApplication app(argc, argv);                                                                    \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
