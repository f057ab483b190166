/*
 * Runs Python scripts in a child process and checks the raw bytes of iCalendar text. runPython
 * tries the package import first and the script second, so a Result separates an unusable tool
 * from a failed script. The byte functions start no process: unfold joins folded lines to compare
 * content, while byteRuleViolation judges the physical lines as they stand.
 */
#include "icalcheck.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

namespace ICalCheck {

namespace {

QString python()
{
    // A python3 of its own on PATH (pyenv and the like) does not see the
    // Debian package.
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    // Empty when nothing is found, which runPython reports as a missing tool.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

} // namespace

Result runPython(const QString &script, const QStringList &arguments)
{
    Result result;
    const QString interpreter = python();
    if (interpreter.isEmpty()) {
        result.errors = QStringLiteral("python3 not found");
        return result;
    }
    QProcess probe;
    probe.start(interpreter, {QStringLiteral("-c"), QStringLiteral("import icalendar")});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        result.errors = QString::fromUtf8(probe.readAllStandardError());
        return result;
    }
    // From here on a failure counts against the script: a timeout below leaves passed false but no
    // longer says the tool is missing.
    result.toolMissing = false;

    QProcess process;
    process.start(interpreter, QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process.waitForFinished(600000)) {
        result.errors = QStringLiteral("python3 did not finish");
        return result;
    }
    result.output = process.readAllStandardOutput();
    result.errors = QString::fromUtf8(process.readAllStandardError());
    result.passed = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

QStringList unfold(const QByteArray &bytes)
{
    QByteArray text = bytes;
    // Joined as bytes before decoding, so a character split by a fold is whole again: "Ab\r\n c"
    // becomes "Abc".
    text.replace("\r\n ", "").replace("\r\n\t", "");
    QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString byteRuleViolation(const QByteArray &bytes)
{
    if (!bytes.endsWith("\r\n"))
        return QStringLiteral("the text does not end with CR LF");
    // Without the final CR LF, "A\r\nB\r\n" splits into "A\r" and "B", so the last line alone
    // carries no CR.
    const QList<QByteArray> lines = bytes.left(bytes.size() - 2).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        const bool last = i == lines.size() - 1;
        if (!last) {
            if (!line.endsWith('\r'))
                return QStringLiteral("line %1 ends with a bare LF").arg(i + 1);
            line.chop(1);
        }
        if (line.contains('\r'))
            return QStringLiteral("line %1 holds a bare CR").arg(i + 1);
        if (line.size() > 75)
            return QStringLiteral("line %1 has %2 octets").arg(i + 1).arg(line.size());
        // A new decoder for each line keeps a line from completing a character begun in the one
        // before.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder.decode(line);
        if (decoder.hasError())
            return QStringLiteral("line %1 cuts a UTF-8 character").arg(i + 1);
        Q_UNUSED(decoded);
    }
    return QString();
}

} // namespace ICalCheck
