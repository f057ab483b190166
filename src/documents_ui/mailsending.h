#pragma once

#include <QString>
#include <QVariantMap>

struct Guest;

// One mail through our SMTP client, waited for: the client talks on its
// own thread and reports at the end, so the window waits without taking
// input. False with the client's reason in `error` when it failed.
namespace MailSending {

// Whether the e-mail settings name a server and a user, as the client
// needs them before it connects at all.
bool isConfigured(const QVariantMap &emailSettings);

bool send(const QVariantMap &emailSettings, const QString &to, const QString &subject, const QString &body,
          const QString &attachmentPath, QString *error = nullptr);

// The text of a mail to a guest: the guest's greeting, the text, and the
// closing signed with the house's name from the sender settings.
QString guestMailBody(const Guest *guest, const QVariantMap &senderSettings, const QString &text);

} // namespace MailSending
