#include "ui/dialogprompts.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace DialogPrompts {

namespace {

FileAsker &saveAsker()
{
    static FileAsker asker;
    return asker;
}

FileAsker &openAsker()
{
    static FileAsker asker;
    return asker;
}

PrintAsker &printAsker()
{
    static PrintAsker asker;
    return asker;
}

FolderAsker &folderAsker()
{
    static FolderAsker asker;
    return asker;
}

} // namespace

void setSaveFileAsker(FileAsker asker)
{
    saveAsker() = std::move(asker);
}

void setOpenFileAsker(FileAsker asker)
{
    openAsker() = std::move(asker);
}

void setPrintAsker(PrintAsker asker)
{
    printAsker() = std::move(asker);
}

void setFolderAsker(FolderAsker asker)
{
    folderAsker() = std::move(asker);
}

QString askSaveFile(QWidget *parent, const QString &title, const QString &startPath, const QString &filter)
{
    if (saveAsker())
        return saveAsker()(parent, title, startPath, filter);
    return QFileDialog::getSaveFileName(parent, title, startPath, filter);
}

QString askOpenFile(QWidget *parent, const QString &title, const QString &startPath, const QString &filter)
{
    if (openAsker())
        return openAsker()(parent, title, startPath, filter);
    return QFileDialog::getOpenFileName(parent, title, startPath, filter);
}

bool askPrint(QPrinter &printer, QWidget *parent)
{
    if (printAsker())
        return printAsker()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString askExistingFolder(QWidget *parent, const QString &title, const QString &startDir)
{
    if (folderAsker())
        return folderAsker()(parent, title, startDir);
    return QFileDialog::getExistingDirectory(parent, title, startDir, QFileDialog::ShowDirsOnly);
}

} // namespace DialogPrompts
