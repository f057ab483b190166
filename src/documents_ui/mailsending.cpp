/*
 * Wraps the signal-driven SmtpClient in one blocking call by means of a local event loop, and adds
 * the settings test and the guest letter's text; everything comes in as arguments, so no state
 * outlives a call.
 */
#include "documents_ui/mailsending.h"

#include "documents/smtpclient.h"
#include "model/guestgreeting.h"

#include <QCoreApplication>

#include <QEventLoop>

namespace MailSending {

bool isConfigured(const QVariantMap &emailSettings)
{
    // The server is trimmed first, so a name of blanks only counts as missing; the user is tested
    // as it stands.
    return !emailSettings.value(QStringLiteral("smtp_server")).toString().trimmed().isEmpty()
           && !emailSettings.value(QStringLiteral("email_user")).toString().isEmpty();
}

bool send(const QVariantMap &emailSettings, const QString &to, const QString &subject, const QString &body,
          const QString &attachmentPath, QString *error)
{
    SmtpClient client;
    client.configure(emailSettings);
    bool sent = false;
    QEventLoop loop;
    // Connected before sendMail, because a refusal reports inside that call. quit() then has no
    // running loop to end, and the false result keeps exec() from waiting for a signal that has
    // already passed.
    QObject::connect(&client, &SmtpClient::finished, &loop, [&](bool success, const QString &) {
        sent = success;
        loop.quit();
    });
    // A mail refused before any connection has already reported.
    if (client.sendMail(to, subject, body, attachmentPath))
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!sent && error)
        *error = client.lastError();
    return sent;
}

QString guestMailBody(const Guest *guest, const QVariantMap &senderSettings, const QString &text)
{
    return GuestGreeting::formal(guest) + QStringLiteral("\n\n") + text + QStringLiteral("\n\n")
           + QCoreApplication::translate("MailSending", "Mit freundlichen Grüßen") + QLatin1Char('\n')
           + GuestGreeting::signature(senderSettings) + QLatin1Char('\n');
}

} // namespace MailSending
