#include "support/testmain.h"
#include "ui/iconfont.h"
#include "ui/thememanager.h"

#include "glyphcheck.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QSet>
#include <QTest>

// Every glyph the program shows exists in the font it is drawn with; away
// from Windows that is Material Icons (fonts-material-design-icons-iconfont),
// and without it this fails.
class TestIconFont : public QObject
{
    Q_OBJECT

private slots:
    void fontInUseIsInstalled()
    {
        const QString family = IconFont::family();
        QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family + " is not installed"));
        QCOMPARE(QFontInfo(IconFont::font(12)).family(), family);
        QCOMPARE(IconFont::font(12).pointSize(), 12);
    }

    // The style sheet gives every widget the text font; a glyph widget
    // keeps the icon font, a plain one does not get it.
    void styleSheetKeepsTheIconFont()
    {
        ThemeManager::instance()->applyStyleSheet();
        QWidget window;
        auto *icon = new QLabel(IconFont::glyph(IconFont::Icon::Warning), &window);
        IconFont::apply(icon, 11);
        auto *text = new QLabel(QStringLiteral("Warnung"), &window);
        window.show();
        QCOMPARE(QFontInfo(icon->font()).family(), IconFont::family());
        QVERIFY(QFontInfo(text->font()).family() != IconFont::family());
        QVERIFY(QRawFont::fromFont(icon->font()).supportsCharacter(icon->text().at(0)));
        qApp->setStyleSheet(QString());
    }

    void oneEntryPerIcon()
    {
        QSet<int> icons;
        QSet<QString> names;
        for (const IconFont::Glyph &entry : IconFont::glyphs()) {
            icons.insert(int(entry.icon));
            names.insert(QString::fromLatin1(entry.name));
        }
        const int count = int(IconFont::Icon::More) + 1;
        QCOMPARE(IconFont::glyphs().size(), count);
        QCOMPARE(icons.size(), count);
        QCOMPARE(names.size(), count);
    }

    void glyphIsInTheFont_data()
    {
        QTest::addColumn<int>("icon");
        for (const IconFont::Glyph &entry : IconFont::glyphs())
            QTest::newRow(entry.name) << int(entry.icon);
    }

    void glyphIsInTheFont()
    {
        QFETCH(int, icon);
        const QString glyph = IconFont::glyph(IconFont::Icon(icon));
        QCOMPARE(glyph.size(), 1);
        QVERIFY(glyph.at(0).category() == QChar::Other_PrivateUse);
        const QFont font = IconFont::font(12);
        QVERIFY(QFontMetrics(font).inFont(glyph.at(0)));
        // The font itself, not a fallback some other font gives.
        QVERIFY(QRawFont::fromFont(font).supportsCharacter(glyph.at(0)));
        // Drawn, it is neither blank nor the font's missing-glyph box.
        const QString problem = GlyphCheck::problem(glyph.at(0).unicode(), font);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A label mixing glyph and text keeps the glyph in the icon font, under
    // the style sheet too.
    void richTextGlyphUsesTheIconFont()
    {
        ThemeManager::instance()->applyStyleSheet();
        QWidget window;
        auto *label = new QLabel(IconFont::html(IconFont::Icon::Check) + QStringLiteral("  Bestätigt"), &window);
        window.show();
        QVERIFY(label->text().contains(IconFont::family()));
        QStringList problems;
        GlyphCheck::checkRichText(QStringLiteral("label"), label->text(), label->font(), problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(GlyphCheck::problems(&window), QStringList());
        qApp->setStyleSheet(QString());
    }

    // Text from the text font, the glyph from the icon font; a requested text
    // family that is not installed does not make the icon font the text font.
    void withIconsKeepsTheTextFont()
    {
        QFont requested;
        requested.setFamily(QStringLiteral("Kein Solcher Font"));
        const QFont mixed = IconFont::withIcons(requested);
        QCOMPARE(mixed.families().size(), 2);
        QCOMPARE(mixed.families().last(), IconFont::family());
        QCOMPARE(QFontInfo(mixed).family(), QFontInfo(requested).family());
        QStringList problems;
        GlyphCheck::checkText(QStringLiteral("item"), IconFont::glyph(IconFont::Icon::Mail) + QStringLiteral("  Brief"),
                              mixed, problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QUELMONT_TEST_MAIN(TestIconFont)
#include "TestIconFont.moc"
