#pragma once

#include <QString>
#include <QStringList>

// The sqlite3 command-line tool, a reader we did not write. A missing tool
// fails the calling test.
namespace SqliteCli {

// Output of `sqlite3 -batch FILE SQL`, trimmed; a failed run fails the test
// through QVERIFY in the caller (ok is false, the text says why).
QString run(const QString &file, const QString &sql, bool *ok = nullptr);

// Output of another tool of the sqlite3 family (sqldiff...).
QString runTool(const QString &program, const QStringList &arguments, bool *ok = nullptr);

} // namespace SqliteCli
