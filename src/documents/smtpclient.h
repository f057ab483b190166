#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>

class QThread;
struct SmtpOutcome;
struct SmtpRequest;

// Sends one e-mail, optionally with one file attached, through the SMTP
// server of the e-mail settings. The exchange runs on a worker thread, so
// the window stays alive; `progress` and `finished` arrive on the thread
// the client lives on. There is no built-in server: without one nothing
// is sent. A login only travels over TLS (STARTTLS, or from the start on
// port 465) with a checked certificate and host name, or to a server on
// this machine.
class SmtpClient : public QObject
{
    Q_OBJECT

public:
    explicit SmtpClient(QObject *parent = nullptr);
    // Stops a running exchange and waits for its thread.
    ~SmtpClient() override;

    // From the e-mail settings group: "smtp_server" (no default),
    // "smtp_port" (587), "email_user", "email_password" (the Base64 text of
    // the password's UTF-8 bytes; empty keeps the current one), "email_tls"
    // (true) and "email_encryption": "auto" (the default: TLS from the start
    // on port 465, STARTTLS on any other), "starttls" or "ssl" (TLS from the
    // start).
    void configure(const QVariantMap &settings);
    // Whether the connection starts with TLS rather than upgrading to it.
    static bool usesImplicitTls(const QString &encryption, int port);

    // Starts sending; the outcome comes with `finished`. False when the
    // mail is refused before any connection (not configured, a recipient,
    // subject or sender that would break a line, a login without TLS to a
    // server elsewhere): `finished` has then already carried the reason.
    // Also false, without a signal, while another exchange runs.
    bool sendMail(const QString &recipient, const QString &subject, const QString &body,
                  const QString &attachmentPath = QString());

    // Connects, greets, upgrades, logs in and quits, sending nothing;
    // `finished` carries "Verbindung erfolgreich" or the error.
    bool testConnection();

    bool isBusy() const { return m_worker != nullptr; }
    // The last error; a successful send leaves it as it was.
    QString lastError() const { return m_errorText; }

    QString server() const { return m_server; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    bool useTls() const { return m_useTls; }
    bool implicitTls() const { return m_useTls && usesImplicitTls(m_encryption, m_port); }
    bool hasPassword() const { return !m_password.isEmpty(); }

    // Trust these certificates (a PEM file) instead of the system's.
    void setCaCertificatesFile(const QString &path) { m_caFile = path; }
    // The time the server has for each reply (30 s).
    void setReplyTimeout(int seconds) { m_replyTimeoutSeconds = seconds; }

signals:
    void progress(int percent);
    void finished(bool success, const QString &message);

private:
    SmtpRequest request() const;
    bool refuse(const QString &error);
    // Why no connection may be made as configured; empty when it may.
    QString connectionRefusal() const;
    void start(const SmtpRequest &request, bool probe);
    void onDone(const SmtpOutcome &outcome, bool probe);

    QString m_server;
    int m_port = 587;
    QString m_user;
    QString m_password;
    bool m_useTls = true;
    QString m_encryption = QStringLiteral("auto");
    QString m_errorText;
    QString m_caFile;
    int m_replyTimeoutSeconds = 30;

    QThread *m_worker = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
};
