#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// Runs an outside checker; a missing tool is a failure, never a skip.
// Debian's python3 is preferred: it is the one that has the modules
// installed as packages (openpyxl).
namespace OutsideTools {

inline QString find(const QString &tool)
{
    const QString system = QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(tool) : system;
}

// Standard output of the tool; `ok` false when it is missing or failed.
inline QString run(const QString &tool, const QStringList &arguments, bool *ok, int timeoutMs = 120000)
{
    *ok = false;
    const QString program = find(tool);
    if (program.isEmpty())
        return tool + QStringLiteral(" is not installed");
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        return tool + QStringLiteral(" did not finish");
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    *ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return *ok ? out : out + QString::fromUtf8(process.readAllStandardError());
}

// Reads a report CSV with python3's csv module into `rows`, checks that
// every record has the same number of fields, then runs `printCode`.
inline QString pythonCsv(const QString &path, const QString &printCode, bool *ok)
{
    const QString script = QStringLiteral("import csv,sys\n"
                                          "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8'),"
                                          "delimiter=';'))\n"
                                          "assert len(set(len(r) for r in rows))==1, rows\n")
                           + printCode;
    return run(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}, ok);
}

} // namespace OutsideTools
