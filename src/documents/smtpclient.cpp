/*
 * Checks a mail or a connection test on the caller's thread, then runs it on a worker thread. The
 * settings are copied into an SmtpRequest, so a later configure does not touch a running exchange.
 * The worker reports back through calls queued to the client's thread, where onDone clears the
 * worker and emits the outcome. A set m_worker marks the client as busy and keeps a second
 * exchange from starting. Queued reports need a running event loop on the client's thread.
 */
#include "documents/smtpclient.h"

#include "documents/mailencoding.h"
#include "documents/smtpsession.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

namespace {

// The name we give in EHLO: this machine's host name when it is one a
// server will take, else "localhost".
QString localName()
{
    // Labels of letters, digits and inner hyphens, joined by dots. A machine called "my_pc" fails
    // on the underscore and greets as "localhost".
    static const QRegularExpression Name(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    const QString host = QSysInfo::machineHostName();
    return Name.match(host).hasMatch() ? host : QStringLiteral("localhost");
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Accepts 0x21 to 0x7e, so blanks, control characters and umlauts fail. Empty text passes;
// sendMail rules out an empty user before.
bool isBlankFreeAscii(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x21 || ch.unicode() > 0x7e)
            return false;
    }
    return true;
}

} // namespace

SmtpClient::SmtpClient(QObject *parent)
    : QObject(parent)
{
}

SmtpClient::~SmtpClient()
{
    // The worker's function uses this client to post its reports, so it has to end before the
    // client goes. Reports still queued by then are dropped with the object.
    if (m_worker) {
        m_cancel->store(true);
        m_worker->wait();
        delete m_worker;
    }
}

void SmtpClient::configure(const QVariantMap &settings)
{
    m_server = settings.value(QStringLiteral("smtp_server")).toString().trimmed();
    bool ok = false;
    const int port = settings.value(QStringLiteral("smtp_port"), 587).toInt(&ok);
    // Text that is no number, 0 or 70000 all fall back to 587.
    m_port = ok && port > 0 && port <= 65535 ? port : 587;
    m_user = settings.value(QStringLiteral("email_user")).toString();
    const QString stored = settings.value(QStringLiteral("email_password")).toString();
    if (!stored.isEmpty())
        m_password = QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
    m_useTls = settings.value(QStringLiteral("email_tls"), true).toBool();
    m_encryption = settings.value(QStringLiteral("email_encryption"), QStringLiteral("auto")).toString();
}

bool SmtpClient::usesImplicitTls(const QString &encryption, int port)
{
    if (encryption == QLatin1String("ssl"))
        return true;
    if (encryption == QLatin1String("starttls"))
        return false;
    return port == 465;
}

SmtpRequest SmtpClient::request() const
{
    SmtpRequest request;
    request.server = m_server;
    request.port = m_port;
    request.user = m_user;
    request.password = m_password;
    request.useTls = m_useTls;
    request.implicitTls = implicitTls();
    request.ehloName = localName();
    request.caFile = m_caFile;
    request.replyTimeoutSeconds = m_replyTimeoutSeconds;
    return request;
}

// Emits directly, before the caller gets its false, so a receiver of finished runs inside sendMail
// or testConnection.
bool SmtpClient::refuse(const QString &error)
{
    m_errorText = error;
    emit finished(false, error);
    return false;
}

QString SmtpClient::connectionRefusal() const
{
    // The host becomes part of a URL: a host name or an address, nothing else.
    QUrl url;
    url.setHost(m_server, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || m_server.contains(QLatin1Char('%')))
        return tr("Ungültiger SMTP-Server: %1").arg(m_server);
    // Applies only when there is a login to send: the session logs in under the same condition,
    // with user and password both set.
    if (!m_useTls && !m_user.isEmpty() && !m_password.isEmpty() && !isLoopback(url.host()))
        return tr("Anmeldung ohne TLS abgelehnt: Kennwörter werden nur verschlüsselt oder an diesen Rechner "
                  "übertragen.");
    return QString();
}

bool SmtpClient::sendMail(const QString &recipient, const QString &subject, const QString &body,
                          const QString &attachmentPath)
{
    // No finished here: listeners would take it for the end of the exchange that is still running.
    if (isBusy()) {
        m_errorText = tr("Es wird bereits eine E-Mail gesendet");
        return false;
    }
    if (m_server.isEmpty() || m_user.isEmpty())
        return refuse(tr("SMTP nicht konfiguriert"));
    if (MailEncoding::breaksLine(m_user) || !isBlankFreeAscii(m_user) || m_user.contains(QLatin1Char('<'))
        || m_user.contains(QLatin1Char('>')))
        return refuse(tr("Ungültige Absenderadresse"));
    if (MailEncoding::breaksLine(recipient) || !MailEncoding::isPlainAddress(recipient))
        return refuse(tr("Ungültige Empfängeradresse"));
    if (MailEncoding::breaksLine(subject))
        return refuse(tr("Der Betreff darf keinen Zeilenumbruch enthalten"));
    const QString refusal = connectionRefusal();
    if (!refusal.isEmpty())
        return refuse(refusal);

    SmtpRequest mail = request();
    mail.recipient = recipient;
    mail.subject = subject;
    mail.body = body;
    mail.attachmentPath = attachmentPath;
    start(mail, false);
    return true;
}

bool SmtpClient::testConnection()
{
    if (isBusy()) {
        m_errorText = tr("Es wird bereits eine E-Mail gesendet");
        return false;
    }
    if (m_server.isEmpty())
        return refuse(tr("SMTP-Server nicht konfiguriert"));
    const QString refusal = connectionRefusal();
    if (!refusal.isEmpty())
        return refuse(refusal);
    // The probe gets 5 seconds to connect in place of the request's default, and carries no
    // recipient or body.
    SmtpRequest probe = request();
    probe.connectTimeoutMs = 5000;
    start(probe, true);
    return true;
}

void SmtpClient::start(const SmtpRequest &request, bool probe)
{
    // Each exchange has its own flag, shared by client and worker, so cancelling one cannot reach
    // into the next.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    const auto cancel = m_cancel;
    // Request and flag are captured by value, because the caller's request is a local that ends
    // before the worker does.
    m_worker = QThread::create([this, request, probe, cancel] {
        SmtpSession::Hooks hooks;
        hooks.cancelled = [cancel] { return cancel->load(); };
        hooks.progress = [this](int percent) {
            QMetaObject::invokeMethod(this, [this, percent] { emit progress(percent); }, Qt::QueuedConnection);
        };
        const SmtpOutcome outcome = probe ? SmtpSession::probe(request, hooks) : SmtpSession::send(request, hooks);
        QMetaObject::invokeMethod(this, [this, outcome, probe] { onDone(outcome, probe); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

void SmtpClient::onDone(const SmtpOutcome &outcome, bool probe)
{
    // The report is posted from inside the worker's function, so the thread may still be winding
    // down; deleting a running QThread would abort the program.
    m_worker->wait();
    delete m_worker;
    // Cleared before the signal, so a receiver of finished can start the next mail at once.
    m_worker = nullptr;
    QString message;
    if (outcome.ok) {
        if (probe)
            m_errorText.clear();
        message = probe ? tr("Verbindung erfolgreich") : tr("E-Mail erfolgreich gesendet");
    } else {
        m_errorText = outcome.error;
        message = outcome.error;
    }
    // Last: a receiver may delete this client.
    emit finished(outcome.ok, message);
}
