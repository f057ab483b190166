#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Every modal message box of the windows (booking editor, calendar, booking
// commands and the rest) goes through here, so that a test can answer it
// instead of a person: by PromptAnswers attached to the window (see
// ui/promptanswers.h). In the running program there are none and real
// boxes are shown.
namespace MessagePrompt {

struct Request {
    QWidget *parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString informativeText;
    // A box with buttons of its own (choose): their texts in order, the one
    // that is the default and the one that cancels (indexes, -1 for none).
    QStringList choices;
    int defaultChoice = -1;
    int escapeChoice = -1;
};

using Handler = std::function<QMessageBox::StandardButton(const Request &)>;
// Answers a box with buttons of its own: the index of the button pressed.
using ChoiceHandler = std::function<int(const Request &)>;

QMessageBox::StandardButton show(const Request &request);
// The index of the button pressed; -1 when the box was closed without one.
int choose(const Request &request);

// Yes and No; returns the button pressed (anything but Yes means no).
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
void information(QWidget *parent, const QString &title, const QString &text);
void warning(QWidget *parent, const QString &title, const QString &text);
void critical(QWidget *parent, const QString &title, const QString &text);

// The file save dialog: the chosen path, empty when cancelled.
struct FileRequest {
    QWidget *parent = nullptr;
    QString title;
    QString proposedName;
    QString filter;
};
using FileHandler = std::function<QString(const FileRequest &)>;
// Adds no extension of its own to the chosen name.
QString saveFileName(QWidget *parent, const QString &title, const QString &proposedName,
                     const QString &filter);

// A whole number between minimum and maximum; false when cancelled.
struct NumberRequest {
    QWidget *parent = nullptr;
    QString title;
    QString label;
    int value = 0;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
};
using NumberHandler = std::function<bool(const NumberRequest &, int *)>;
bool askNumber(const NumberRequest &request, int *result);

} // namespace MessagePrompt
