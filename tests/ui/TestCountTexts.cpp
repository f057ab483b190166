// Every counted text of the sources against the German catalogue: it is
// found under the class that asks for it, and reads in the singular for
// one and in the plural for two.

#include "support/testmain.h"
#include "ui/languagemanager.h"

#include <algorithm>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

const QString SourceDir = QStringLiteral(QUELMONT_SOURCE_DIR);

struct CountText {
    QString context;
    QString source;
    QString where; // file:line of a use in the sources, or the catalogue
};

struct Forms {
    QString singular;
    QString plural;
};

QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The text of C++ string literals standing side by side, escapes resolved.
QString literalText(const QString &literals)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QString text;
    auto it = literal.globalMatch(literals);
    while (it.hasNext()) {
        const QString body = it.next().captured(1);
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body.at(i) != QLatin1Char('\\') || i + 1 >= body.size()) {
                text += body.at(i);
                continue;
            }
            const QChar escaped = body.at(++i);
            if (escaped == QLatin1Char('n'))
                text += QLatin1Char('\n');
            else if (escaped == QLatin1Char('t'))
                text += QLatin1Char('\t');
            else if (escaped == QLatin1Char('u') && i + 4 < body.size()) {
                text += QChar(body.mid(i + 1, 4).toUShort(nullptr, 16));
                i += 4;
            } else
                text += escaped;
        }
    }
    return text;
}

// The class whose member function stands around a position: the last
// definition "Class::function(" or "class Class" that starts a line before it.
QString enclosingClass(const QString &code, qsizetype position)
{
    static const QRegularExpression definition(
        QStringLiteral(R"(^(?:[A-Za-z_][\w:<>,&\* \t]*[ \t\*&])?(\w+)::~?\w+\(|^(?:class|struct)\s+(\w+))"),
        QRegularExpression::MultilineOption);
    QString found;
    auto it = definition.globalMatch(code.left(position));
    while (it.hasNext()) {
        const auto m = it.next();
        found = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    }
    return found;
}

// C++ string literals standing side by side, as one capture.
const QString literals = QStringLiteral(R"re(((?:"(?:[^"\\]|\\.)*"\s*)+))re");

// Calls `take` with each source file's text and a way to name a place in
// it ("src/…/file.cpp:12").
template<typename Take>
void forEachSource(Take take)
{
    QDirIterator files(SourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString code = readAll(path);
        const auto where = [&](qsizetype at) {
            return QStringLiteral("%1:%2").arg(path.mid(SourceDir.size() + 1)).arg(code.left(at).count(QLatin1Char('\n')) + 1);
        };
        take(code, where);
    }
}

// The counted texts the sources ask for: tr() and translate() with a
// count, and the counted no-op markers.
QList<CountText> sourceCountTexts()
{
    static const QRegularExpression trCall(QStringLiteral(R"(\btr\(\s*)") + literals
                                           + QStringLiteral(R"(,\s*[^,()]+,\s*[^;]*?\))"));
    static const QRegularExpression withContext(
        QStringLiteral(R"re(\b(?:QCoreApplication::translate|QT_TRANSLATE_N_NOOP)\(\s*"(\w+)",\s*)re") + literals);
    QList<CountText> texts;
    forEachSource([&](const QString &code, const auto &where) {
        auto calls = trCall.globalMatch(code);
        while (calls.hasNext()) {
            const auto m = calls.next();
            const QString text = literalText(m.captured(1));
            if (text.contains(QLatin1String("%n")))
                texts.append({enclosingClass(code, m.capturedStart()), text, where(m.capturedStart())});
        }
        auto translated = withContext.globalMatch(code);
        while (translated.hasNext()) {
            const auto m = translated.next();
            const QString text = literalText(m.captured(2));
            if (text.contains(QLatin1String("%n")))
                texts.append({m.captured(1), text, where(m.capturedStart())});
        }
    });
    return texts;
}

// Every text the sources hand to the translator, counted or not.
QList<CountText> sourceTexts()
{
    static const QRegularExpression plain(QStringLiteral("\\b(?:tr|QT_TR_NOOP|QT_TR_N_NOOP)\\(\\s*") + literals);
    static const QRegularExpression withContext(
        QStringLiteral(R"re(\b(?:translate|QT_TRANSLATE_NOOP|QT_TRANSLATE_N_NOOP)\(\s*"(\w+)",\s*)re") + literals);
    QList<CountText> texts;
    forEachSource([&](const QString &code, const auto &where) {
        for (auto it = plain.globalMatch(code); it.hasNext();) {
            const auto m = it.next();
            texts.append({enclosingClass(code, m.capturedStart()), literalText(m.captured(1)), where(m.capturedStart())});
        }
        for (auto it = withContext.globalMatch(code); it.hasNext();) {
            const auto m = it.next();
            texts.append({m.captured(1), literalText(m.captured(2)), where(m.capturedStart())});
        }
    });
    return texts;
}

// The counted messages of the German catalogue's source file.
QMap<QPair<QString, QString>, Forms> catalogueCountTexts(QString *error)
{
    QMap<QPair<QString, QString>, Forms> messages;
    QFile file(SourceDir + QStringLiteral("/resources/translations/Quelmont_de.ts"));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.fileName() + QStringLiteral(" cannot be read");
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    QStringList forms;
    bool numerus = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("message")) {
                numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
                source.clear();
                forms.clear();
            } else if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("numerusform"))
                forms << xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message") && numerus) {
            if (forms.size() != 2)
                *error += QStringLiteral("%1 / %2: %3 plural forms\n").arg(context, source).arg(forms.size());
            messages.insert({context, source}, {forms.value(0), forms.value(1)});
        }
    }
    if (xml.hasError())
        *error += xml.errorString();
    return messages;
}

bool namesAClass(const QString &context)
{
    static QSet<QString> classes;
    if (classes.isEmpty()) {
        static const QRegularExpression declaration(QStringLiteral(R"(\b(?:class|struct)\s+(\w+)\b[^;]*?\{)"));
        forEachSource([](const QString &code, const auto &) {
            auto it = declaration.globalMatch(code);
            while (it.hasNext())
                classes.insert(it.next().captured(1));
        });
    }
    return classes.contains(context);
}

} // namespace

class TestCountTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_german.load(LanguageManager::resourcePath(QStringLiteral("de"))));
        QString error;
        m_catalogue = catalogueCountTexts(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_catalogue.size() > 20);
    }

    // A counted text the catalogue holds under another context is never
    // found: the program prints "1 Zahlungen".
    void everyCountedSourceTextIsInTheCatalogue()
    {
        const QList<CountText> texts = sourceCountTexts();
        QVERIFY(texts.size() > 20);
        QStringList missing;
        for (const CountText &text : texts)
            if (!m_catalogue.contains({text.context, text.source}))
                missing << QStringLiteral("%1: %2 / %3").arg(text.where, text.context, text.source);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    void everyCatalogueTextCountsInGerman_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("singular");
        QTest::addColumn<QString>("plural");
        for (auto it = m_catalogue.cbegin(); it != m_catalogue.cend(); ++it)
            QTest::addRow("%s / %s", qPrintable(it.key().first), qPrintable(it.key().second))
                << it.key().first << it.key().second << it->singular << it->plural;
    }

    void everyCatalogueTextCountsInGerman()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, singular);
        QFETCH(QString, plural);
        QVERIFY2(namesAClass(context), qPrintable(context + QStringLiteral(" names no class of the sources")));
        QVERIFY(singular.contains(QLatin1String("%n")));
        QVERIFY(plural.contains(QLatin1String("%n")));
        QCOMPARE(plural, source);

        QCoreApplication::installTranslator(&m_german);
        const QByteArray ctx = context.toUtf8();
        const QByteArray text = source.toUtf8();
        const QString one = QCoreApplication::translate(ctx.constData(), text.constData(), nullptr, 1);
        const QString two = QCoreApplication::translate(ctx.constData(), text.constData(), nullptr, 2);
        const QString zero = QCoreApplication::translate(ctx.constData(), text.constData(), nullptr, 0);
        QCoreApplication::removeTranslator(&m_german);
        QCOMPARE(one, QString(singular).replace(QLatin1String("%n"), QLatin1String("1")));
        QCOMPARE(two, QString(plural).replace(QLatin1String("%n"), QLatin1String("2")));
        QCOMPARE(zero, QString(plural).replace(QLatin1String("%n"), QLatin1String("0")));
        // Each of them counts a noun that German inflects.
        QVERIFY2(singular != plural, qPrintable(singular));
    }

    // A number put in with %1 before a plural noun reads "1 Tage" for one:
    // such a count belongs in %n. An adjective may stand between them.
    void noNumberArgumentBeforeAPluralNoun()
    {
        static const QRegularExpression glued(QStringLiteral(
            R"(%[1-9]\d?\s+(?:[a-zäöüß]+(?:e|en|er)\s+)?(?:Tage|Tagen|Nächte|Nächten|Übernachtungen|Buchungen|Gäste|)"
            R"(Gästen|Einträge|Einträgen|Zahlungen|Zahlungsvorgänge|Rechnungen|Personen|Dateien|Datensätze|)"
            R"(Mahnungen|Erinnerungen|Positionen|Leistungen|Sicherungen|Minuten|Stunden|Sekunden|Jahre|Jahren|)"
            R"(Monate|Monaten|Wochen|Events|Dubletten|Duplikate|Zeilen|Adressen|Ergebnisse|Transaktionen|)"
            R"(Herkunftsbereiche|Angebote|Bestätigungen|Gruppen|Dokumente|Änderungen)\b)"));
        // Counts that never fall below two, each with the reason.
        static const QStringList allowed{
            // Bulk results: the bulk bar shows for two or more selected bookings.
            QStringLiteral("von %2 Buchungen"),
            // Only a group of two or more bookings is named.
            QStringLiteral("alle %1 Buchungen der Gruppe"),
            // Refused only above the limit, which is at least 65 entries.
            QStringLiteral("Die Datei enthält %1 Einträge ohne Inhalt"),
            // A printed line: one person reads "für 1 Person", a text of its
            // own that needs no catalogue.
            QStringLiteral("für %1 Personen"),
        };
        const QList<CountText> texts = sourceTexts();
        QVERIFY(texts.size() > 1000);
        QStringList found;
        for (const CountText &text : texts) {
            const bool isAllowed = std::any_of(allowed.cbegin(), allowed.cend(),
                                               [&](const QString &part) { return text.source.contains(part); });
            if (!isAllowed && glued.match(text.source).hasMatch())
                found << QStringLiteral("%1: %2").arg(text.where, text.source);
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // A plural ending put in by hand ("Leistung%2") is right in German
    // only by luck; the catalogue's forms are the one place for it.
    void noHandMadePluralEnding()
    {
        static const QRegularExpression ending(QStringLiteral("[a-zäöüß]%[1-9]"));
        // A printed offer reads right for every count without the catalogue.
        static const QString offerValidity = QStringLiteral("Gültig bis: %1 (%2 Tag%3)");
        QStringList found;
        for (const CountText &text : sourceTexts())
            if (text.source != offerValidity && ending.match(text.source).hasMatch())
                found << QStringLiteral("%1: %2").arg(text.where, text.source);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

private:
    QTranslator m_german;
    QMap<QPair<QString, QString>, Forms> m_catalogue;
};

QUELMONT_TEST_MAIN(TestCountTexts)
#include "TestCountTexts.moc"
