/*
 * Runs one SMTP exchange through libcurl and blocks until it is over. Each send or probe builds
 * its own Exchange, which sets the options, adds an envelope and message or a NOOP, and performs
 * the transfer. Meanwhile libcurl calls back with the traffic: replies and command verbs are noted
 * as they pass, and they drive the progress. After a failure, errorFor combines libcurl's code
 * with those notes to choose the message. The cleanup comes last because it can still send a QUIT.
 */
#include "documents/smtpsession.h"

#include "documents/mailencoding.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace {

// Ascending, since reach walks the list in order and reports each step it passes.
const int Milestones[] = { 10, 20, 30, 40, 50, 60, 90, 100 };

// The global set-up belongs to the process while exchanges run on worker threads, so call_once
// lets one thread do it and makes others wait.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "250 OK" gives 250; an empty reply or one that does not start with a number gives 0, which
// matches none of the codes tested for.
int replyCode(const QByteArray &reply)
{
    return reply.left(3).toInt();
}

// libcurl copies the line, so a temporary will do. The returned head replaces the old one, which
// matters for the first entry, when the list is still null.
curl_slist *append(curl_slist *list, const QByteArray &line)
{
    return curl_slist_append(list, line.constData());
}

// One run of the dialogue. Watches the commands and replies through
// libcurl's debug hook: the replies give the error texts, the commands the
// progress. What we send is never kept (it holds the login).
class Exchange
{
    // Looks the texts up under SmtpClient, so both classes share one translation context.
    Q_DECLARE_TR_FUNCTIONS(SmtpClient)

public:
    Exchange(const SmtpRequest &request, const SmtpSession::Hooks &hooks, bool probe)
        : m_request(request), m_hooks(hooks), m_probe(probe)
    {
    }

    ~Exchange() { release(); }

    SmtpOutcome run();

private:
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self);
    static int onTransfer(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static size_t onRead(char *buffer, size_t size, size_t count, void *self);
    // Drops the data but reports it as taken; a smaller count would make libcurl fail the
    // transfer.
    static size_t onWrite(char *, size_t size, size_t count, void *) { return size * count; }

    void setOptions();
    bool prepareMessage();
    QList<QByteArray> topHeaders() const;
    void takeReplyLine(const QByteArray &line);
    void takeCommand(const QByteArray &line);
    void reach(int percent);
    QString errorFor(CURLcode code) const;
    void release();

    // References, not copies: request and hooks must outlive the exchange.
    const SmtpRequest &m_request;
    const SmtpSession::Hooks &m_hooks;
    const bool m_probe;

    CURL *m_curl = nullptr;
    curl_mime *m_mime = nullptr;
    curl_slist *m_headers = nullptr;
    curl_slist *m_recipients = nullptr;
    // libcurl writes here during the transfer, so the buffer has to live as long as the handle. An
    // empty first byte means no detail was given.
    char m_errorBuffer[CURL_ERROR_SIZE] = {};

    QByteArray m_partialLine;
    QByteArray m_reply;     // lines of the reply being read
    QByteArray m_lastReply; // the last complete one, lines joined by blanks
    int m_replies = 0;
    int m_greetingCode = 0;
    QByteArray m_lastVerb;

    QByteArray m_upload; // a single-part message, sent as it is
    qsizetype m_uploaded = 0;
    int m_reached = 0;
};

// Incoming data need not end at a line break: "220 re" followed by "ady\r\n" is collected in
// m_partialLine and handed on as the one line "220 ready". A chunk with several lines is taken
// apart in the loop.
int Exchange::onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    auto *exchange = static_cast<Exchange *>(self);
    if (type == CURLINFO_HEADER_IN) {
        exchange->m_partialLine.append(data, qsizetype(size));
        qsizetype end;
        while ((end = exchange->m_partialLine.indexOf('\n')) >= 0) {
            QByteArray line = exchange->m_partialLine.left(end);
            exchange->m_partialLine.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            exchange->takeReplyLine(line);
        }
    } else if (type == CURLINFO_HEADER_OUT) {
        exchange->takeCommand(QByteArray::fromRawData(data, qsizetype(size)));
    }
    return 0;
}

// libcurl calls this repeatedly during the transfer. Returning 1 stops it with
// CURLE_ABORTED_BY_CALLBACK, which errorFor words as a cancelled mail.
int Exchange::onTransfer(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *exchange = static_cast<Exchange *>(self);
    return exchange->m_hooks.cancelled && exchange->m_hooks.cancelled() ? 1 : 0;
}

// Hands out the message in pieces as large as libcurl's buffer. For 20000 bytes and room for 16384
// the calls give 16384, then 3616, then 0, which means the end.
size_t Exchange::onRead(char *buffer, size_t size, size_t count, void *self)
{
    auto *exchange = static_cast<Exchange *>(self);
    const qsizetype room = qsizetype(size * count);
    const qsizetype length = qMin(room, exchange->m_upload.size() - exchange->m_uploaded);
    std::memcpy(buffer, exchange->m_upload.constData() + exchange->m_uploaded, size_t(length));
    exchange->m_uploaded += length;
    return size_t(length);
}

// Collects a reply until its last line: "250-SIZE" and "250 HELP" become "250-SIZE 250 HELP", and
// the leading code still reads as 250. Lines without a three-digit start are ignored.
void Exchange::takeReplyLine(const QByteArray &line)
{
    // Only "NNN " (or a bare "NNN") ends a reply; "NNN-" lines continue it.
    const bool coded = line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1]))
        && std::isdigit(uchar(line[2]));
    if (!coded || m_lastVerb == "QUIT")
        return; // the goodbye says nothing about what failed
    if (!m_reply.isEmpty())
        m_reply += ' ';
    m_reply += line;
    if (line.size() > 3 && line[3] == '-')
        return;

    m_lastReply = m_reply.trimmed();
    m_reply.clear();
    const int code = replyCode(m_lastReply);
    // The first complete reply is the server's greeting. Its code is kept apart for the probe,
    // since m_lastReply moves on with every further reply.
    if (++m_replies == 1) {
        m_greetingCode = code;
        if (code == 220)
            reach(10);
    } else if (code == 354) {
        reach(60);
    }
}

// Cuts out the leading letters and keeps them only if they are a listed verb, so "MAIL FROM:..."
// is noted as MAIL without its argument. The EHLO that follows a completed upgrade replaces
// STARTTLS; errorFor relies on that to tell where an exchange stopped.
void Exchange::takeCommand(const QByteArray &line)
{
    static const QByteArray Verbs[] = { "EHLO", "HELO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "QUIT" };
    qsizetype end = 0;
    while (end < line.size() && std::isalpha(uchar(line[end])))
        ++end;
    const QByteArray verb = line.left(end).toUpper();
    if (std::find(std::begin(Verbs), std::end(Verbs), verb) == std::end(Verbs))
        return; // a line of the login, or message data
    m_lastVerb = verb;
    if (verb == "STARTTLS")
        reach(20);
    else if (verb == "AUTH")
        reach(30);
    else if (verb == "MAIL")
        reach(40);
    else if (verb == "DATA")
        reach(50);
}

// Reports skipped steps too: without TLS and login, MAIL moves the progress from 10 to 40 and the
// hook gets 20, 30 and 40 in turn. A step already reached is not reported again.
void Exchange::reach(int percent)
{
    if (!m_hooks.progress || m_probe)
        return;
    for (const int milestone : Milestones) {
        if (milestone > m_reached && milestone <= percent) {
            m_reached = milestone;
            m_hooks.progress(milestone);
        }
    }
}

// The Message-ID takes its domain from what follows the last @ of the user, or the EHLO name when
// the user has none. The random UUID before it keeps the IDs of separate mails apart.
QList<QByteArray> Exchange::topHeaders() const
{
    const QString &user = m_request.user;
    const int at = user.lastIndexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? user.mid(at + 1) : m_request.ehloName;
    return {
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "From: " + user.toLatin1(),
        "To: " + m_request.recipient.toLatin1(),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' + domain.toLatin1() + '>',
        "Subject: " + MailEncoding::headerText(m_request.subject),
    };
}

bool Exchange::prepareMessage()
{
    const QByteArray textType = "Content-Type: text/plain; charset=utf-8";
    const QByteArray textEncoding = "Content-Transfer-Encoding: quoted-printable";
    const QByteArray body = MailEncoding::quotedPrintable(m_request.body);

    const QFileInfo info(m_request.attachmentPath);
    if (m_request.attachmentPath.isEmpty() || !info.exists()) {
        // No attachment: one plain-text part, composed here and sent as it is.
        QList<QByteArray> lines = topHeaders();
        // The empty entry becomes the blank line that ends the headers; without it the body would
        // be read as further headers.
        lines << "MIME-Version: 1.0" << textType << textEncoding << QByteArray() << body;
        m_upload = lines.join("\r\n") + "\r\n";
        curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &Exchange::onRead);
        // libcurl keeps this pointer and reads m_upload through it during the transfer, so the
        // text must stay unchanged until then.
        curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
        curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_upload.size()));
        return true;
    }

    // With an attachment libcurl composes the multipart message and its boundaries itself.
    // curl_mime_data copies what it is given, so the local byte arrays may end with this method.
    m_mime = curl_mime_init(m_curl);
    curl_mimepart *text = curl_mime_addpart(m_mime);
    curl_mime_data(text, body.constData(), size_t(body.size()));
    // The final 1 hands the header list to the part, so it is freed along with m_mime and must not
    // be freed separately.
    curl_mime_headers(text, append(append(nullptr, textType), textEncoding), 1);

    // A file that cannot be read leaves the text part alone.
    QFile file(m_request.attachmentPath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // readAll can return a partial result on an error; this check keeps a cut-off file from
        // being attached.
        if (file.error() == QFileDevice::NoError) {
            const QString name = info.fileName();
            const QString type = QMimeDatabase().mimeTypeForFile(info).name();
            curl_mimepart *part = curl_mime_addpart(m_mime);
            curl_mime_data(part, bytes.constData(), size_t(bytes.size()));
            curl_mime_encoder(part, "base64");
            curl_slist *headers = append(nullptr, "Content-Type: " + type.toLatin1() + "; "
                                                      + MailEncoding::parameter("name", name));
            headers = append(headers, "Content-Disposition: attachment; " + MailEncoding::parameter("filename", name));
            curl_mime_headers(part, headers, 1);
        }
    }

    // Unlike the part headers, this list stays ours: libcurl only refers to it, so it is kept in
    // m_headers until release.
    for (const QByteArray &line : topHeaders())
        m_headers = append(m_headers, line);
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, m_mime);
    return true;
}

// libcurl copies the string options set here, which is why temporaries such as the encoded URL may
// be passed. The error buffer and the callback data are kept as pointers into this object.
void Exchange::setOptions()
{
    QUrl url;
    const bool implicitTls = m_request.useTls && m_request.implicitTls;
    url.setScheme(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(m_request.server);
    url.setPort(m_request.port);
    // The path is the name libcurl gives in EHLO.
    url.setPath(QLatin1Char('/') + m_request.ehloName);
    curl_easy_setopt(m_curl, CURLOPT_URL, url.toEncoded().constData());
    // Holds the transfer to the scheme chosen above.
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, implicitTls ? "smtps" : "smtp");
    curl_easy_setopt(m_curl, CURLOPT_PROXY, ""); // no proxy from the environment
    // Keeps libcurl from using signals for its timeouts, which would not suit a worker thread.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_request.connectTimeoutMs));
    curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_request.replyTimeoutSeconds));
    // A message upload that stalls counts like a reply that does not come.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, long(m_request.replyTimeoutSeconds));
    curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L); // feeds the debug hook only
    curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &Exchange::onDebug);
    curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
    // Despite its name this turns the progress callback on; without it onTransfer would not be
    // called and a cancel would go unnoticed.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &Exchange::onTransfer);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);

    if (m_request.useTls) {
        // STARTTLS or nothing: without it the exchange ends before any login.
        // On smtps the whole connection is TLS already.
        if (!implicitTls)
            curl_easy_setopt(m_curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        // The lowest version accepted; newer ones can still be agreed on.
        curl_easy_setopt(m_curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 demands that the certificate names the host we connect to, on top of the check of its
        // issuer above.
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!m_request.caFile.isEmpty())
            curl_easy_setopt(m_curl, CURLOPT_CAINFO, QFile::encodeName(m_request.caFile).constData());
    } else {
        curl_easy_setopt(m_curl, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    }

    // With either one missing no credentials are set, and the mail or probe goes ahead without a
    // login.
    if (!m_request.user.isEmpty() && !m_request.password.isEmpty()) {
        curl_easy_setopt(m_curl, CURLOPT_USERNAME, m_request.user.toUtf8().constData());
        curl_easy_setopt(m_curl, CURLOPT_PASSWORD, m_request.password.toUtf8().constData());
    }
}

// Goes from the specific to the general: libcurl codes with a clear meaning first, then how far
// the dialogue came, then the server's own words. The order matters, as a later test assumes the
// earlier ones did not apply.
QString Exchange::errorFor(CURLcode code) const
{
    const QString detail = m_errorBuffer[0] ? QString::fromUtf8(m_errorBuffer)
                                            : QString::fromUtf8(curl_easy_strerror(code));
    const QString tlsFailed = m_probe ? tr("TLS-Handshake fehlgeschlagen: ") + detail
                                      : tr("TLS-Handshake fehlgeschlagen");
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return tr("Versand abgebrochen");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return tr("Verbindung fehlgeschlagen: ") + detail;
    case CURLE_USE_SSL_FAILED:
        return tr("STARTTLS fehlgeschlagen");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return tlsFailed;
    case CURLE_LOGIN_DENIED:
        return tr("Authentifizierung fehlgeschlagen");
    default:
        break;
    }
    const bool timedOut = code == CURLE_OPERATION_TIMEDOUT;
    // Not a single reply: a timeout counts as a failed connection, anything else as a server that
    // does not speak SMTP.
    if (m_replies == 0)
        return timedOut ? tr("Verbindung fehlgeschlagen: ") + detail : tr("Ungültige Server-Antwort");
    if (m_probe && m_greetingCode != 220)
        return tr("Server hat nicht mit 220 geantwortet");
    if (m_lastVerb == "STARTTLS") {
        // After the server's go-ahead only the handshake can have failed.
        return timedOut && replyCode(m_lastReply) == 220 ? tlsFailed : tr("STARTTLS fehlgeschlagen");
    }
    // Has to come before the reply is looked at, because after a timeout m_lastReply belongs to an
    // earlier command.
    if (timedOut)
        return tr("Timeout beim Warten auf Server-Antwort");
    // Codes from 400 are refusals, so a "550" reply is shown in the server's own words.
    if (replyCode(m_lastReply) >= 400)
        return tr("Server-Antwort: ") + QString::fromUtf8(m_lastReply);
    if (code == CURLE_WEIRD_SERVER_REPLY)
        return tr("Ungültige Server-Antwort");
    return tr("E-Mail-Versand fehlgeschlagen: ") + detail;
}

SmtpOutcome Exchange::run()
{
    initCurlOnce();
    m_curl = curl_easy_init();
    if (!m_curl)
        return { false, tr("E-Mail-Versand fehlgeschlagen: ") + QStringLiteral("libcurl") };
    setOptions();
    if (m_probe) {
        // Greeting, EHLO, STARTTLS and login, then a NOOP in place of the
        // envelope; the QUIT follows as after a mail.
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, "NOOP");
        // Takes any reply text libcurl passes on as data, which it would otherwise print to
        // standard output.
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &Exchange::onWrite);
    } else {
        curl_easy_setopt(m_curl, CURLOPT_MAIL_FROM, m_request.user.toLatin1().constData());
        // libcurl does not copy the recipient list, so the member keeps it alive until release.
        m_recipients = append(nullptr, m_request.recipient.toLatin1());
        curl_easy_setopt(m_curl, CURLOPT_MAIL_RCPT, m_recipients);
        prepareMessage();
    }

    const CURLcode code = curl_easy_perform(m_curl);
    SmtpOutcome outcome;
    outcome.ok = code == CURLE_OK;
    // errorFor must run before release: the QUIT sent there would replace the verb at which the
    // exchange failed.
    if (outcome.ok)
        reach(90);
    else
        outcome.error = errorFor(code);
    release(); // says QUIT on a connection that is still open
    if (outcome.ok)
        reach(100);
    return outcome;
}

// The handle goes first, since closing it can still use the callbacks and what was set on it.
// Nulling each pointer makes the second call, from the destructor, harmless; the libcurl free
// functions accept null.
void Exchange::release()
{
    if (m_curl) {
        curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }
    curl_mime_free(m_mime);
    m_mime = nullptr;
    curl_slist_free_all(m_headers);
    m_headers = nullptr;
    curl_slist_free_all(m_recipients);
    m_recipients = nullptr;
}

} // namespace

namespace SmtpSession {

// The temporary Exchange lives until run has returned, within the lifetime of the caller's request
// and hooks.
SmtpOutcome send(const SmtpRequest &request, const Hooks &hooks)
{
    return Exchange(request, hooks, false).run();
}

SmtpOutcome probe(const SmtpRequest &request, const Hooks &hooks)
{
    return Exchange(request, hooks, true).run();
}

} // namespace SmtpSession
