/*
 * Checks which columns a record's field table gives a SQLite table, and how the calls on Columns
 * change that list. Each data row pairs an edit with the expected layout; layout() applies the
 * edit to a fresh Columns<Sample> and writes the result as one line of text. No database is
 * opened: only the names, the declarations and their order are compared.
 */
#include "storage/sqlitecolumns.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// A record with one member of each sort a table meets: one the field table
// places in SQLite, plain ones, a time, one kept in memory only and a list.
struct Sample {
    int id = 0;
    QString name;
    QTime opens;
    qint64 price = 0;
    QString note;
    QList<int> lines;
};

} // namespace

// The price is listed fourth here, yet comes out as the first column: sqlite(1, "amount") gives it
// both the place and the name. note is memory only and gets no column unless an edit keeps it.
template<> struct FieldTable<Sample> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Sample::id),
        Fields::plain("name", &Sample::name),
        Fields::time("opens", &Sample::opens),
        Fields::money("price", &Sample::price).sqlite(1, "amount"),
        Fields::memoryOnly(&Sample::note),
        Fields::byHand("lines", &Sample::lines));
};

namespace {

using Edit = void (*)(Columns<Sample> &);

QString layout(Edit edit)
{
    Columns<Sample> columns;
    edit(columns);
    QStringList parts;
    for (const Column<Sample> &c : columns.take())
        parts << c.name + QLatin1Char(' ') + c.declaration();
    return parts.join(QStringLiteral(", "));
}

int listPlace(const RowPlace &place) { return place.index; }

} // namespace

// Lets a test row store the function pointer; the macro has to stand at global scope.
Q_DECLARE_METATYPE(Edit)

class TestSqliteColumns : public QObject
{
    Q_OBJECT

private slots:
    // The columns follow the field table; each exception changes only
    // what it names, at the place it says.
    void exceptionsChangeOnlyWhatTheyName_data()
    {
        // The captureless lambdas below are turned into Edit explicitly, since a row accepts only
        // the column's own type.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("columns");
        QTest::newRow("as the field table has it")
            << Edit([](Columns<Sample> &) {}) << "amount REAL, id INTEGER, name TEXT, opens TEXT, lines TEXT";
        QTest::newRow("key, kind and name")
            << Edit([](Columns<Sample> &c) {
                   c.key(&Sample::id).kind<ColumnKind::Cents>(&Sample::price).rename(&Sample::name, "title");
               })
            << "amount INTEGER, id INTEGER PRIMARY KEY, title TEXT, opens TEXT, lines TEXT";
        // Setting the kind after the key must change REAL to INTEGER and leave PRIMARY KEY
        // standing.
        QTest::newRow("kind keeps the key")
            << Edit([](Columns<Sample> &c) { c.key(&Sample::price).kind<ColumnKind::Cents>(&Sample::price); })
            << "amount INTEGER PRIMARY KEY, id INTEGER, name TEXT, opens TEXT, lines TEXT";
        QTest::newRow("memory member kept at its place, list elsewhere")
            << Edit([](Columns<Sample> &c) { c.keep(&Sample::note, "note").elsewhere(&Sample::lines); })
            << "amount REAL, id INTEGER, name TEXT, opens TEXT, note TEXT";
        // The price sits before the name and the list behind it; both end up right after the name,
        // in the order of the arguments.
        QTest::newRow("moved from before and behind the anchor")
            << Edit([](Columns<Sample> &c) { c.after(&Sample::name, &Sample::price, &Sample::lines); })
            << "id INTEGER, name TEXT, amount REAL, lines TEXT, opens TEXT";
        QTest::newRow("moved behind the last")
            << Edit([](Columns<Sample> &c) { c.after(&Sample::lines, &Sample::id); })
            << "amount REAL, name TEXT, opens TEXT, lines TEXT, id INTEGER";
        QTest::newRow("columns without a member")
            << Edit([](Columns<Sample> &c) {
                   c.blank(&Sample::id, "old", "TEXT")
                       .placed(&Sample::price, "owner", "INTEGER", listPlace)
                       .placed("place", "INTEGER", listPlace, "DEFAULT 0");
               })
            << "amount REAL, owner INTEGER, id INTEGER, old TEXT, name TEXT, opens TEXT, lines TEXT, "
               "place INTEGER DEFAULT 0";
        // opens would become a second name column, so it gets name_value, and the earlier column
        // keeps its name.
        QTest::newRow("a name taken twice")
            << Edit([](Columns<Sample> &c) { c.rename(&Sample::opens, "name"); })
            << "amount REAL, id INTEGER, name TEXT, name_value TEXT, lines TEXT";
    }
    void exceptionsChangeOnlyWhatTheyName()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, columns);
        QCOMPARE(layout(edit), columns);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestSqliteColumns)
#include "TestSqliteColumns.moc"
