/*
 * Makes keys, signatures, manifests and archives with command line tools and serves any bytes over
 * TLS on a free local port. The pieces chain: the bytes from zip() can be hashed and measured for
 * manifest(), whose output Signer::feed() signs and wraps, and the results go into
 * Server::responses under their paths. Every tool goes through run(), which records a test failure
 * and returns empty bytes but does not stop the caller. Server answers from the event loop of its
 * thread, so a test has to keep that loop running while it waits for a reply.
 */
#pragma once

// A small HTTPS server on 127.0.0.1 standing in for the update server, and
// the outside tools that make its certificate and sign its feeds: openssl
// (req -x509, genpkey, pkeyutl -sign -rawin), jq and python3 zipfile.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace FakeUpdateFeed {

// Runs a tool; its standard output, or a failed test when it is missing or fails.
inline QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        // qFail() marks the running test as failed but does not leave the test function; the
        // caller goes on with the empty result.
        QTest::qFail(qPrintable(program + QStringLiteral(" is missing")), __FILE__, __LINE__);
        return {};
    }
    process.write(input);
    // A tool that reads its input to the end would otherwise wait for more, even when input is
    // empty.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QTest::qFail(qPrintable(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
                                + QString::fromUtf8(process.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    return process.readAllStandardOutput();
}

// A signing key made by openssl, and feeds signed with it.
struct Signer {
    // Only the path is held: publicKey() and sign() read the key file on each call, so the folder
    // must last as long as the signer is used.
    QString keyPath;

    // The object's address is part of the file name, so two signers alive at once in one folder
    // keep separate keys.
    explicit Signer(const QString &folder)
        : keyPath(folder + QStringLiteral("/signing-%1.pem").arg(quintptr(this)))
    {
        run(QStringLiteral("openssl"), {"genpkey", "-algorithm", "ed25519", "-out", keyPath});
    }

    // The raw 32-byte public key.
    QByteArray publicKey() const
    {
        // The DER form of an Ed25519 public key is 44 bytes, a 12-byte header and then the key, so
        // the last 32 are the key itself.
        return run(QStringLiteral("openssl"), {"pkey", "-in", keyPath, "-pubout", "-outform", "DER"}).right(32);
    }

    // Signs the bytes as they are, without hashing them first (-rawin). They pass through a file
    // beside the key, which each call overwrites.
    QByteArray sign(const QByteArray &bytes) const
    {
        const QString in = keyPath + QStringLiteral(".in");
        QFile file(in);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        // Closing flushes the buffered bytes; openssl opens the file by name and must find all of
        // them.
        file.close();
        return run(QStringLiteral("openssl"), {"pkeyutl", "-sign", "-inkey", keyPath, "-rawin", "-in", in});
    }

    // The feed document around a manifest, put together by jq.
    QByteArray feed(const QByteArray &manifest) const
    {
        // The signature covers the manifest's raw bytes, not their Base64 text. Base64 carries
        // those bytes through jq unchanged, where nested JSON could be laid out anew and no longer
        // match: the manifest {} travels as "e30=".
        return run(QStringLiteral("jq"), {"-n", "-c", "--arg", "m", QString::fromLatin1(manifest.toBase64()), "--arg",
                                          "s", QString::fromLatin1(sign(manifest).toBase64()),
                                          "{manifest: $m, signature: $s}"});
    }
};

// A manifest made by jq; latestJson is the JSON value of "latest" as written.
inline QByteArray manifest(const QString &latestJson, const QString &url, const QByteArray &sha256Hex, qint64 size,
                           const QString &changelog = QStringLiteral("Fehler behoben"))
{
    // --argjson inserts latest and size as JSON values, --arg inserts text. So latestJson needs
    // its own quotes to become a string, a bare 12 becomes a number, and invalid JSON makes jq,
    // and with it the test, fail. The newline jq prints at the end belongs to the returned bytes
    // and is signed with them.
    return run(QStringLiteral("jq"),
               {"-n", "-c", "--argjson", "latest", latestJson, "--arg", "url", url, "--arg", "sha",
                QString::fromLatin1(sha256Hex), "--argjson", "size", QString::number(size), "--arg", "log", changelog,
                "{latest: $latest, download_url: $url, sha256: $sha, size: $size, changelog: $log}"});
}

// A zip archive made by python3's zipfile. Each entry is "name=content";
// "link:name=target" is a symbolic link, "zeros:name=count" count zero bytes.
inline QByteArray zip(const QString &folder, const QStringList &entries)
{
    const QString path = folder + QStringLiteral("/archive-%1.zip").arg(qHash(entries.join(QLatin1Char('|'))));
    // Splits each entry at its first "=", so the content may contain more of them. For a link,
    // system 3 means Unix and the upper 16 bits of external_attr hold the file mode: 0o120000
    // marks a symbolic link, 0777 its permissions, and the content is the target. Entries made
    // from a ZipInfo are stored uncompressed; the zeros go in by name and are deflated, so 4194304
    // of them take only a few KiB.
    const char *script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for spec in sys.argv[2:]:
        name, _, value = spec.partition("=")
        if name.startswith("link:"):
            info = zipfile.ZipInfo(name[5:])
            info.create_system = 3
            info.external_attr = 0o120777 << 16
            z.writestr(info, value)
        elif name.startswith("zeros:"):
            z.writestr(name[6:], b"\0" * int(value))
        else:
            z.writestr(zipfile.ZipInfo(name), value)
)";
    QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(script), path};
    arguments << entries;
    run(QStringLiteral("python3"), arguments);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The HTTPS server. Each path answers with its response; every request is
// kept. A stalled path sends its headers and half its body, then nothing.
class Server : public QObject
{
public:
    // status is the code and reason as they follow "HTTP/1.1 ". headers come after the
    // Content-Length and Connection lines that serve() writes itself.
    struct Response {
        QByteArray status = "200 OK";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool stall = false;
    };
    struct Request {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    // Looked up when a request arrives, by the exact target sent, query included. Entries can thus
    // change while the server runs; an unknown path gets a 404.
    QHash<QByteArray, Response> responses;
    QList<Request> requests;
    // Counted when a connection is taken, before any request is read, so it can exceed
    // requests.size().
    int connections = 0;

    explicit Server(const QString &folder)
    {
        const QString key = folder + QStringLiteral("/server.key");
        const QString certificate = folder + QStringLiteral("/server.crt");
        // A client that connects to an IP address checks it against the certificate's
        // subjectAltName, so without that entry url() would fail verification.
        run(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                        "-nodes", "-keyout", key, "-out", certificate, "-days", "2", "-subj",
                                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        QFile keyFile(key);
        keyFile.open(QIODevice::ReadOnly);
        QFile certificateFile(certificate);
        certificateFile.open(QIODevice::ReadOnly);
        m_certificate = QSslCertificate(certificateFile.readAll(), QSsl::Pem);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_certificate);
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // Without a port the system picks a free one, so url() and port() are useful only from
        // here on.
        m_server.listen(QHostAddress::LocalHost);
    }

    // What a client needs to trust this server and nothing else.
    QSslConfiguration clientConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates({m_certificate});
        return configuration;
    }

    QString url(const QString &path) const
    {
        // The path follows the port directly, so it must begin with a slash.
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    // The buffer gathers one connection's bytes across several readyRead signals, so it lives on
    // the heap and is freed with its socket.
    void serve(QTcpSocket *socket)
    {
        ++connections;
        auto *buffer = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Headers may arrive in pieces; until the blank line is there, the bytes stay in the
            // buffer for the next call.
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Splitting at the line feed leaves a carriage return on the header lines, which
            // trimmed() removes below. In "GET /feed HTTP/1.1" the second word is the path.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->clear();
            Request request;
            request.path = lines.value(0).split(' ').value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
            }
            requests.append(request);
            const Response response = responses.value(request.path, Response{"404 Not Found", "nicht da", {}, false});
            QByteArray head = "HTTP/1.1 " + response.status + "\r\nContent-Length: "
                + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n";
            for (const auto &header : response.headers)
                head += header.first + ": " + header.second + "\r\n";
            socket->write(head + "\r\n");
            // Content-Length has already promised the whole body. Of 10 bytes only 5 are sent and
            // the connection stays open, so the client goes on waiting.
            if (response.stall) {
                socket->write(response.body.left(response.body.size() / 2));
                return;
            }
            socket->write(response.body);
            // Closes only after the pending bytes are written; the disconnected signal then
            // deletes the socket.
            socket->disconnectFromHost();
        });
    }

    QSslServer m_server;
    QSslCertificate m_certificate;
};

} // namespace FakeUpdateFeed
