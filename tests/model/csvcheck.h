#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Reads CSV bytes back with parsers we did not write: Python's csv module
// and the npm package csv-parse in its strict default (no loose quotes, no
// uneven column counts). Each gives the number of fields of every record,
// or an error text. Both must be installed (scripts/test.sh).
namespace CsvCheck {

inline QString run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return program + QStringLiteral(" is missing: run scripts/test.sh");
    process.waitForFinished(60000);
    *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (process.exitCode() != 0)
        return QString::fromUtf8(process.readAllStandardError());
    return QString();
}

// Field counts per record as "n,n,n", and the first field of the last
// record after a '|' so that quoting errors show.
inline QString pythonFieldCounts(const QString &path, QChar separator, QString *error)
{
    const QString script = QStringLiteral(
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8'),delimiter=sys.argv[2],strict=True))\n"
        "print(','.join(str(len(r)) for r in rows)+'|'+rows[-1][2])\n");
    QString output;
    *error = run(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, QString(separator)}, &output);
    return output;
}

inline QString csvParseFieldCounts(const QString &path, QChar separator, QString *error)
{
    const QString module = QStringLiteral(QUELMONT_NODE_TOOLS_DIR "/node_modules/csv-parse/dist/cjs/sync.cjs");
    if (!QFileInfo::exists(module)) {
        *error = QStringLiteral("csv-parse is missing: run scripts/test.sh");
        return QString();
    }
    const QString script = QStringLiteral(
        "const {parse}=require(process.argv[1]);const fs=require('fs');"
        "const rows=parse(fs.readFileSync(process.argv[2],'utf8'),{delimiter:process.argv[3]});"
        "console.log(rows.map(r=>r.length).join(',')+'|'+rows[rows.length-1][2]);");
    QString output;
    *error = run(QStringLiteral("node"), {QStringLiteral("-e"), script, module, path, QString(separator)}, &output);
    return output;
}

} // namespace CsvCheck
