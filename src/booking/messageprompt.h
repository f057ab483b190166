#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Every modal message box of the booking editor and of the booking commands
// goes through here, so that a test can answer it instead of a person. In
// the running program the handler is empty and real boxes are shown.
namespace MessagePrompt {

struct Request {
    QWidget *parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

using Handler = std::function<QMessageBox::StandardButton(const Request &)>;

// An empty handler brings the real boxes back.
void setHandler(Handler handler);

QMessageBox::StandardButton show(const Request &request);

// Yes and No; returns the button pressed (anything but Yes means no).
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
void information(QWidget *parent, const QString &title, const QString &text);
void warning(QWidget *parent, const QString &title, const QString &text);
void critical(QWidget *parent, const QString &title, const QString &text);

} // namespace MessagePrompt
