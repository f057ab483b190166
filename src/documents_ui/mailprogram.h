#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class DataStore;
class QWidget;

// Hands a "mailto:" link to the desktop's mail program, which then sends
// on its own; a window that a test drives is handed the test's opener.
namespace MailProgram {

using Opener = std::function<bool(const QUrl &url)>;

// The address as it is, subject and text percent-encoded as UTF-8. Empty
// when the address is not a plain one.
QUrl url(const QString &address, const QString &subject, const QString &body);
// Through opener; the desktop's when it is empty.
bool open(const QUrl &url, const Opener &opener = {});

// The guest's address when it can be mailed to; otherwise empty, after a
// warning that says why.
QString checkedGuestAddress(QWidget *parent, const DataStore *store, int guestId);
// A mail to the guest in the mail program, when the address passes that
// check; the program sends, so nothing goes out over SMTP from here.
void openToGuest(QWidget *parent, const DataStore *store, int guestId, const QString &subject, const QString &body,
                 const Opener &opener = {});

} // namespace MailProgram
