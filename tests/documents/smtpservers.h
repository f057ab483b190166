/*
 * Gives the mail tests their far end: certificates signed at run time, an SMTP server in a Python
 * child process, and another that lives in the test's own event loop. The child process reports
 * its port on standard output and its events in a file, so start() has to succeed before port()
 * and events() mean anything. The scripted server keeps its record in public fields, which its
 * socket handler fills while the client talks. The certificate and child process classes write
 * their messages through the caller's error pointer, so it must point to a string.
 */
#pragma once

// The servers the mail tests talk to: a real SMTP server (Python's
// aiosmtpd) with a test CA made with openssl, and a scripted one in this
// process for replies no real server gives.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTest>

// A python3 that has aiosmtpd; empty when there is none.
inline QString pythonWithAiosmtpd()
{
    // The python3 on the PATH is tried before the system one; an environment's own python may lack
    // the module while the system's has it.
    QStringList candidates{ QStandardPaths::findExecutable(QStringLiteral("python3")),
                            QStringLiteral("/usr/bin/python3") };
    for (const QString &python : candidates) {
        if (python.isEmpty() || !QFile::exists(python))
            continue;
        QProcess check;
        // The import itself is the check: python exits with 0 when it works. A python that does
        // not start, takes more than 20 s or crashes is passed over for the next candidate.
        check.start(python, { QStringLiteral("-c"), QStringLiteral("import aiosmtpd") });
        if (check.waitForFinished(20000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0)
            return python;
    }
    return QString();
}

inline QString testServerScript()
{
    // The folder macro must be a string literal, because it is joined to the rest of the path at
    // compile time.
    return QStringLiteral(QUELMONT_TESTS_DIR "/documents/data/smtp_test_server.py");
}

// A test CA with server certificates, made at test time.
class TestCertificates
{
public:
    // In `folder`: ca.pem, and for each name <name>.pem and <name>.key.
    bool create(const QString &folder, QString *error)
    {
        // Set before anything else, because path() resolves file names against this folder.
        m_folder = folder;
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
            *error = QStringLiteral("openssl is not installed");
            return false;
        }
        // The chain stops at the first failed step, so each server() call can count on the .pem
        // and .key of its CA. The last two certificates each differ from loopback in one point:
        // elsewhere has the same CA but a foreign host name, untrusted has the same names but
        // another CA. A client that refuses one of them therefore does so for a known reason.
        return run({ "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", path("ca.key"), "-out", path("ca.pem"), "-days", "2", "-subj",
                     "/CN=Quelmont Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                     "keyUsage=critical,keyCertSign,cRLSign" },
                   error)
            && run({ "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", path("other-ca.key"), "-out", path("other-ca.pem"), "-days", "2", "-subj",
                     "/CN=Unknown CA", "-addext", "basicConstraints=critical,CA:TRUE" },
                   error)
            && server("loopback", "IP:127.0.0.1,DNS:localhost", "ca", error)
            && server("elsewhere", "DNS:mail.example.org", "ca", error)
            && server("untrusted", "IP:127.0.0.1,DNS:localhost", "other-ca", error);
    }

    QString path(const QString &file) const { return QDir(m_folder).filePath(file); }

private:
    bool server(const QString &name, const QString &altNames, const QString &ca, QString *error)
    {
        QFile extensions(path(name + QStringLiteral(".ext")));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        extensions.write("subjectAltName=" + altNames.toLatin1()
                         + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        // Closing flushes the text to disk before openssl opens the file by name in the second
        // step below.
        extensions.close();
        // First a key with a signing request, then the CA signs that request. With -nodes the key
        // gets no passphrase, so openssl does not stop to ask for one.
        return run({ "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                     path(name + ".key"), "-out", path(name + ".csr"), "-subj", "/CN=" + name },
                   error)
            && run({ "x509", "-req", "-in", path(name + ".csr"), "-CA", path(ca + ".pem"), "-CAkey",
                     path(ca + ".key"), "-CAcreateserial", "-out", path(name + ".pem"), "-days", "2",
                     "-extfile", extensions.fileName() },
                   error);
    }

    bool run(const QStringList &arguments, QString *error)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        // An openssl that cannot start or runs for more than 30 s fails here too. The message
        // names the subcommand, as in "openssl req: ...".
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            *error = QStringLiteral("openssl %1: %2").arg(arguments.first(), QString::fromLocal8Bit(openssl.readAllStandardError()));
            return false;
        }
        return true;
    }

    QString m_folder;
};

// aiosmtpd on 127.0.0.1, writing what it sees into a folder.
class AiosmtpdServer
{
public:
    // Ends the child process even when a failed check leaves the test function early.
    ~AiosmtpdServer() { stop(); }

    bool start(const QString &folder, const QStringList &options, QString *error)
    {
        const QString python = pythonWithAiosmtpd();
        if (python.isEmpty()) {
            *error = QStringLiteral("python3 with aiosmtpd (python3-aiosmtpd) is not installed");
            return false;
        }
        m_folder = folder;
        m_process.start(python, QStringList{ testServerScript(), QStringLiteral("serve"), QStringLiteral("--out"), folder } + options);
        QElapsedTimer clock;
        clock.start();
        // Waits in slices of 200 ms for the first whole line, for about 20 s at most. The state
        // check ends the wait early when the process has already exited, so a script that breaks
        // at once is reported at once.
        while (!m_process.canReadLine() && clock.elapsed() < 20000 && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(200);
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("READY ")) {
            *error = QStringLiteral("SMTP test server did not start: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
            return false;
        }
        // The prefix with its blank is six characters long, so "READY 8025" gives 8025.
        m_port = line.mid(6).toInt();
        return true;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Closing standard input is the request to end; a process still running 5 s later is
        // killed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    int port() const { return m_port; }

    // Every event so far, or those of one kind.
    QList<QJsonObject> events(const QString &kind = QString()) const
    {
        // The file is read anew on each call, so a later call also finds events added since. No
        // file yet means an empty list.
        QList<QJsonObject> result;
        QFile file(QDir(m_folder).filePath(QStringLiteral("events.jsonl")));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The empty piece after the last line break and a line written only in part both parse
            // to an empty object, which is skipped.
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (!event.isEmpty() && (kind.isEmpty() || event.value("event").toString() == kind))
                result << event;
        }
        return result;
    }

    // Python's reading of a received message.
    static QJsonObject parse(const QString &file)
    {
        // Output that is not a JSON object, or none at all, gives an empty object.
        QProcess python;
        python.start(pythonWithAiosmtpd(), { testServerScript(), QStringLiteral("parse"), file });
        python.waitForFinished(30000);
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

private:
    QProcess m_process;
    QString m_folder;
    int m_port = 0;
};

// An SMTP server of scripted replies, in this process: the client works on
// its own thread, so this one answers while the test waits on a signal.
class ScriptedSmtpServer : public QObject
{
public:
    QByteArray greeting = "220 scripted ready\r\n";
    // Read when a client connects, so a test sets it before then.
    int greetingDelayMs = 0;
    // Reply per command verb; a verb not listed gets "250 OK". A reply
    // given as several pieces is written piece by piece, 50 ms apart.
    QMap<QByteArray, QList<QByteArray>> replies;
    QList<QByteArray> received; // command lines in order, message data left out
    int connections = 0;
    // The number of reply pieces written when each command arrived.
    QList<int> piecesWrittenAt;

    // No port is given, so the system picks a free one; port() is 0 until this has succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    int port() const { return m_server.serverPort(); }

    ScriptedSmtpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                // The socket is the timer's context, so a greeting still due is dropped when the
                // socket is destroyed first.
                QTimer::singleShot(greetingDelayMs, socket, [this, socket] { socket->write(greeting); });
            }
        });
    }

private:
    void onData(QTcpSocket *socket)
    {
        m_buffer += socket->readAll();
        qsizetype end;
        // TCP may split or join lines, so only whole ones are taken and the rest waits for more
        // data: "EHLO a\r\nMAIL" handles the EHLO and keeps "MAIL".
        while ((end = m_buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            if (m_inData) {
                if (line == ".") {
                    m_inData = false;
                    socket->write("250 queued\r\n");
                }
                continue;
            }
            received << line;
            // Stays in step with `received`: the same index is the same command. Replies go out
            // through timers after this loop, so commands that arrive together see the same count,
            // which shows a client that did not wait for a reply.
            piecesWrittenAt << m_piecesWritten;
            const qsizetype blank = line.indexOf(' ');
            const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
            if (verb == "DATA")
                m_inData = true;
            // The verb was made upper case above, so the keys of `replies` must be too. A verb
            // listed with an empty list gets no reply at all.
            const QList<QByteArray> pieces = replies.value(verb, { verb == "DATA" ? "354 go on\r\n" : "250 OK\r\n" });
            for (int i = 0; i < pieces.size(); ++i) {
                QTimer::singleShot(50 * i, socket, [this, socket, piece = pieces.at(i)] {
                    socket->write(piece);
                    ++m_piecesWritten;
                });
            }
        }
    }

    QTcpServer m_server;
    QByteArray m_buffer;
    bool m_inData = false;
    int m_piecesWritten = 0;
};
