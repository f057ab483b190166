#pragma once

#include <QString>
#include <QVariantMap>

// One mail through our SMTP client, waited for: the client talks on its
// own thread and reports at the end, so the window waits without taking
// input. False with the client's reason in `error` when it failed.
namespace MailSending {

bool send(const QVariantMap &emailSettings, const QString &to, const QString &subject, const QString &body,
          const QString &attachmentPath, QString *error = nullptr);

} // namespace MailSending
