#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The toolkit's file and print dialogs behind one seam, so that a test
// answers them instead of a person: by PromptAnswers attached to the
// window (see ui/promptanswers.h). Without any the real dialog is shown.
namespace DialogPrompts {

// Returns the chosen file, empty when the user gave up.
using FileAsker = std::function<QString(QWidget *parent, const QString &title, const QString &startPath,
                                        const QString &filter)>;
// Returns true when the user accepted the print dialog for `printer`.
using PrintAsker = std::function<bool(QPrinter &printer, QWidget *parent)>;
// Returns the chosen folder, empty when the user gave up.
using FolderAsker = std::function<QString(QWidget *parent, const QString &title, const QString &startDir)>;

QString askSaveFile(QWidget *parent, const QString &title, const QString &startPath, const QString &filter);
QString askOpenFile(QWidget *parent, const QString &title, const QString &startPath, const QString &filter);
bool askPrint(QPrinter &printer, QWidget *parent);
// Folders only.
QString askExistingFolder(QWidget *parent, const QString &title, const QString &startDir);

} // namespace DialogPrompts
