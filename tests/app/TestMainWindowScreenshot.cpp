// The main window as a user first sees it: a grab that renders, icons that
// are glyphs of their font rather than empty boxes, and the calendar header
// in German on a machine whose system locale is C.

#include "app/mainwindow.h"
#include "support/testmain.h"

#include "calendar_ui/calendarview.h"
#include "ui/languagemanager.h"
#include "../ui/painttextrecorder.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QRawFont>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {

bool isIconGlyph(QChar c)
{
    return c.category() == QChar::Other_PrivateUse;
}

} // namespace

class TestMainWindowScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void grabRendersIconsAndGermanHeader_data();
    void grabRendersIconsAndGermanHeader();
};

void TestMainWindowScreenshot::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
    QLocale::setDefault(QLocale::c());
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    LanguageManager::instance()->initialize(qApp);
}

void TestMainWindowScreenshot::grabRendersIconsAndGermanHeader_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("icons");
    // Small: the end of the tool bar is behind its overflow button.
    QTest::newRow("1280x720") << QSize(1280, 720) << 10;
    QTest::newRow("2200x1000") << QSize(2200, 1000) << 11;
}

void TestMainWindowScreenshot::grabRendersIconsAndGermanHeader()
{
    QFETCH(QSize, size);
    QFETCH(int, icons);
    MainWindow window;
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage image = window.grab().toImage();
    QVERIFY(!image.isNull());
    image.save(QDir::current().filePath(QStringLiteral("mainwindow-%1.png").arg(QTest::currentDataTag())));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 10, qPrintable(QStringLiteral("%1 colours").arg(colours.size())));

    // Every icon painted is a glyph its font has: cards, arrows, the
    // new-guest button, the overflow button.
    const QList<PaintTextRecorder::Piece> pieces = PaintTextRecorder::record(&window);
    int painted = 0;
    for (const PaintTextRecorder::Piece &piece : pieces) {
        const QRawFont raw = QRawFont::fromFont(piece.font);
        for (QChar c : piece.text) {
            if (!isIconGlyph(c))
                continue;
            ++painted;
            const QString where = QStringLiteral("U+%1 in %2").arg(c.unicode(), 4, 16).arg(QFontInfo(piece.font).family());
            QVERIFY2(QFontMetrics(piece.font).inFont(c), qPrintable(where));
            QVERIFY2(raw.supportsCharacter(c), qPrintable(where));
        }
    }
    QVERIFY2(painted >= icons, qPrintable(QString::number(painted)));
    // Nor is any other character a box: its font, or one Qt falls back
    // to, can draw it.
    for (const PaintTextRecorder::Piece &piece : pieces) {
        const QFontMetrics metrics(piece.font);
        for (char32_t c : piece.text.toUcs4()) {
            if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control)
                continue;
            QVERIFY2(metrics.inFontUcs4(c), qPrintable(QStringLiteral("U+%1 in \"%2\"").arg(uint(c), 4, 16).arg(piece.text)));
        }
    }

    // The header names the month of today and the days in German.
    static const QStringList months{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli",
                                    "August", "September", "Oktober", "November", "Dezember"};
    const QDate today = QDate::currentDate();
    auto *calendar = window.findChild<CalendarView *>();
    const QStringList header = PaintTextRecorder::texts(PaintTextRecorder::record(calendar->horizontalHeader()->viewport()));
    QVERIFY2(header.contains(QStringLiteral("%1 %2").arg(months.at(today.month() - 1)).arg(today.year())),
             qPrintable(header.join(QLatin1Char('|'))));
    for (const char *day : {"MO", "DI", "MI", "DO", "FR", "SA", "SO"})
        QVERIFY2(header.contains(QLatin1String(day)), day);
    for (const char *day : {"MON", "TUE", "SAT", "SUN"})
        QVERIFY2(!header.contains(QLatin1String(day)), day);
}

QUELMONT_TEST_MAIN(TestMainWindowScreenshot)
#include "TestMainWindowScreenshot.moc"
