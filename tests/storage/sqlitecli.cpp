/*
 * Runs a command-line tool to its end and hands back its trimmed output, or on failure a text that
 * says why, with ok telling the two apart.
 */
#include "sqlitecli.h"

#include <QProcess>
#include <QStandardPaths>

namespace SqliteCli {

QString runTool(const QString &program, const QStringList &arguments, bool *ok)
{
    // Cleared first, so each early return below counts as a failure.
    if (ok)
        *ok = false;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return QStringLiteral("%1 is not installed").arg(program);
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(60000))
        return QStringLiteral("%1 did not finish").arg(program);
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // A crash or a non-zero exit code gives the output followed by standard error.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return out + QString::fromUtf8(process.readAllStandardError());
    if (ok)
        *ok = true;
    return out;
}

QString run(const QString &file, const QString &sql, bool *ok)
{
    return runTool(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql}, ok);
}

} // namespace SqliteCli
