// Every window and dialog the main window reaches fits a 1280x720 screen:
// its frame lies inside the screen's available geometry, the buttons of its
// button rows are in view, and no label, button, tab or choice field shows
// its text cut off or squeezed, every amount, rate and date it shows
// is in the German form, and every date field has four-digit years. The
// test starts its own Xvfb with such a screen; CTest runs it once more at 125 % interface scale
// (WINDOW_FIT_SCALE=125).

#include "app/mainwindow.h"
#include "app/startup.h"
#include "ui/uiscalemanager.h"

#include "../ui/promptrecorder.h"
#include "textformatscan.h"
#include "windowtour.h"
#include "support/testwidgets.h"
#include "support/testappdata.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TestSupport::visiblePart;

// An unset or non-numeric variable reads as 0 and, like a negative one, falls back to 100; "125"
// gives 125.
int scalePercent()
{
    const int percent = qEnvironmentVariableIntValue("WINDOW_FIT_SCALE");
    return percent > 0 ? percent : 100;
}

// Names a widget in a fault line, for example: QPushButton "OK" 80x24 at 10,20. The position is
// relative to the widget's window. Kinds other than labels, buttons and combo boxes get an empty
// text.
QString describe(const QWidget *widget)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (auto *combo = qobject_cast<const QComboBox *>(widget))
        text = combo->currentText();
    const QRect box(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    return QStringLiteral("%1 \"%2\" %3x%4 at %5,%6").arg(QString::fromLatin1(widget->metaObject()->className()), text)
        .arg(box.width()).arg(box.height()).arg(box.x()).arg(box.y());
}

// Inside a scrolling view below the window: content that may scroll away.
bool scrolls(const QWidget *widget)
{
    // Climbs from the widget towards its window and stops at the first ancestor that is the
    // viewport of a scroll area. Scroll bars and other parts of the area that sit beside the
    // viewport do not count as scrolling content.
    for (const QWidget *up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget())) {
            if (area->viewport() == up)
                return true;
        }
    }
    return false;
}

// Comparing sizes is enough: if an edge of the widget is clipped, the part in view is smaller than
// the widget itself.
bool shownWhole(const QWidget *widget)
{
    return visiblePart(widget).size() == widget->size();
}

// Gives the text as it is drawn, so its width can be measured. "&&" stands for a real ampersand
// and is parked as \x01 while the single marks are removed: "&Gast && Raum" becomes "Gast & Raum".
// Without the parking both ampersands would be lost.
QString withoutMnemonic(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// A short text that fits is never at fault; one pixel of rounding allowed.
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        // U+2026 is the ellipsis: a label ending in it already shows a shortened text and is not
        // measured.
        if (!label->isVisible() || label->text().isEmpty() || label->text().endsWith(QChar(0x2026)))
            continue;
        const bool wraps = label->wordWrap();
        const QSize hint = label->sizeHint();
        // A wrapping label is judged by the height its text needs at the present width: 48 px
        // needed in a label 32 px high is a fault. A single-line label is judged by both
        // directions: a hint of 121 px in 120 px passes, 122 px does not.
        if (wraps ? label->heightForWidth(label->width()) > label->height() + 1
                  : hint.width() > label->width() + 1 || label->minimumSizeHint().height() > label->height() + 1)
            cut << describe(label);
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        const QFontMetrics metrics(button->font());
        // An icon takes its own width plus a 4 px gap from the same room: 60 px of text beside a
        // 16 px icon needs 80 px.
        const int textWidth = metrics.horizontalAdvance(withoutMnemonic(button->text()))
            + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
        QRect room;
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            // The widget's own initStyleOption() is protected, so the fields the style needs are
            // copied by hand, here and for the other kinds below.
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            option.icon = push->icon();
            option.iconSize = push->iconSize();
            option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
            // The style's contents rectangle leaves out padding, which text may run into without
            // being cut. If it is more than 4 px narrower than the button, the button less 2 px on
            // each side is used: at 100 px wide with 76 px of contents, the room is 96 px.
            room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            // Only the button's own edge cuts its text.
            if (room.width() < push->width() - 4)
                room = push->rect().adjusted(2, 0, -2, 0);
        } else if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            // The contents rectangle of these two leaves out the box or circle, so the text is
            // measured against what remains beside it.
            room = button->style()->subElementRect(qobject_cast<QCheckBox *>(button) ? QStyle::SE_CheckBoxContents
                                                                                     : QStyle::SE_RadioButtonContents,
                                                   &option, button);
        } else if (auto *tool = qobject_cast<QToolButton *>(button)) {
            // An icon-only button does not draw its text, and the tool buttons inside a tab bar
            // are its scroll arrows.
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly || tool->parentWidget()->inherits("QTabBar"))
                continue;
            // A tool button is judged by its size hint, which already covers text, icon and menu
            // arrow. It then skips the shared comparison below, as no room was worked out for it.
            if (tool->sizeHint().width() > tool->width() + 1)
                cut << describe(tool);
            continue;
        } else {
            // Other button classes have no known text area; the empty rectangle would make each of
            // them look cut.
            continue;
        }
        if (textWidth > room.width() + 1 || metrics.height() > button->height())
            cut << describe(button);
    }
    for (QTabBar *tabs : window->findChildren<QTabBar *>()) {
        if (!tabs->isVisible())
            continue;
        const QFontMetrics metrics(tabs->font());
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            QStyleOptionTab option;
            option.initFrom(tabs);
            // initFrom() sets the rectangle to the whole tab bar. It has to be replaced by the
            // single tab's, or a cut text would be measured against the width of all tabs
            // together.
            option.rect = tabs->tabRect(i);
            option.text = tabs->tabText(i);
            option.shape = tabs->shape();
            option.icon = tabs->tabIcon(i);
            option.iconSize = tabs->iconSize();
            const QRect room = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
            const int textWidth = metrics.horizontalAdvance(withoutMnemonic(option.text))
                + (option.icon.isNull() ? 0 : option.iconSize.width() + 4);
            // The first number is the room there is, the second the width needed: "40 px for 60
            // px" is 20 px short.
            if (textWidth > room.width() + 1)
                cut << QStringLiteral("tab \"%1\" %2 px for %3 px").arg(option.text).arg(room.width()).arg(textWidth);
        }
    }
    for (QComboBox *combo : window->findChildren<QComboBox *>()) {
        if (!combo->isVisible() || combo->isEditable() || combo->currentText().isEmpty())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = combo->currentText();
        option.frame = combo->hasFrame();
        // The edit field rectangle leaves out the arrow. Just the entry now chosen is measured,
        // not the longer ones that may wait in the list.
        const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int icon = combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4;
        if (QFontMetrics(combo->font()).horizontalAdvance(option.currentText) + icon > room.width() + 1)
            cut << describe(combo);
    }
    // Entry fields squeezed below the height their text needs.
    for (QWidget *field : window->findChildren<QWidget *>()) {
        if (!field->isVisible() || !(qobject_cast<QLineEdit *>(field) || qobject_cast<QAbstractSpinBox *>(field)
                                     || qobject_cast<QComboBox *>(field)))
            continue;
        // The line edit inside a spin box, date field or combo box is skipped here, because the
        // field around it is judged in its own right.
        if (qobject_cast<QLineEdit *>(field) && field->parentWidget()
            && (qobject_cast<QAbstractSpinBox *>(field->parentWidget()) || qobject_cast<QComboBox *>(field->parentWidget())))
            continue;
        // The focus border of the style sheet adds to the hint of the field
        // in focus only; its box stays as laid out.
        if (field->hasFocus() || (field->parentWidget() && field->parentWidget()->hasFocus()))
            continue;
        // The smaller of the two hints is the limit, less one pixel: with hints of 30 and 26, a
        // height of 25 passes and 24 is reported. The parent's class name at the end of the line
        // helps to find the layout that squeezed the field.
        if (field->height() + 1 < std::min(field->sizeHint().height(), field->minimumSizeHint().height()))
            cut << describe(field) + QStringLiteral(" squeezed below %1/%2").arg(field->sizeHint().height()).arg(field->minimumSizeHint().height()) + QString::fromLatin1(field->parentWidget()->metaObject()->className());
    }
    return cut;
}

// Buttons of the window's button rows that lie outside the part in view.
QStringList buttonsOutOfReach(QWidget *window)
{
    QStringList out;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible())
            continue;
        auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget());
        // Check boxes, radio buttons and tool buttons outside a button box drop out here; push
        // buttons count wherever they stand.
        const bool rowButton = box || qobject_cast<QPushButton *>(button);
        if (!rowButton)
            continue;
        // A button box always belongs to the window's own row; other
        // buttons inside a scrolling form are content that may scroll.
        if (!box && scrolls(button))
            continue;
        // Two conditions: no part of the button may be clipped from view, and its rectangle, moved
        // to window coordinates, must lie within the window.
        if (!shownWhole(button) || !window->rect().contains(QRect(button->mapTo(window, QPoint(0, 0)), button->size())))
            out << describe(button);
    }
    return out;
}

} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyWindowFits();
};

// Qt's own file dialog shortens long paths on purpose, and dates its files
// in the system's language.
bool ownTexts(const QWidget *window)
{
    return !window->inherits("QFileDialog");
}

// The order matters: test mode and the application's names come before the first settings access,
// since QSettings() finds its store by those names, and the stored language and scale come before
// the start-up code that applies them.
void TestWindowFit::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    TestSupport::clearAppData();
    // This pair of names is a store of its own, apart from the application's default settings.
    // Clearing it keeps what an earlier run left there from deciding how the window comes up.
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
    // Guards the measurements: on another platform or screen size they would say nothing about
    // 1280x720.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(screen.size(), QSize(1280, 720));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    // The scale lives in a different store from the language above, so the names are spelled out.
    QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel"))
        .setValue(QStringLiteral("app/uiScalePercent"), scalePercent());
    // Style, font, scale and the screen fit, as at the program's start.
    Startup::configureApplication(*qApp);
    // Confirms that the stored scale was really taken up; otherwise the 125 % run could pass while
    // measuring at 100 %.
    QCOMPARE(UiScaleManager::instance()->scalePercent(), scalePercent());
}

void TestWindowFit::everyWindowFits()
{
    // Declared before the window, so it outlives the window it is attached to.
    PromptRecorder prompts;
    MainWindow window;
    prompts.attach(&window);
    // The visits add to this list instead of failing, so one run reports the faults of all stops.
    // A QVERIFY inside the callback would merely return from the callback.
    QStringList faults;
    WindowTour tour(window, [&faults](const QString &stop, QWidget *shown) {
        // The frame geometry includes a title bar and borders where there are any, and the
        // available geometry leaves out space reserved by panels.
        const QRect available = shown->screen()->availableGeometry();
        if (!available.contains(shown->frameGeometry()))
            faults << QStringLiteral("%1: frame %2,%3 %4x%5 outside %6x%7").arg(stop).arg(shown->frameGeometry().x())
                          .arg(shown->frameGeometry().y()).arg(shown->frameGeometry().width())
                          .arg(shown->frameGeometry().height()).arg(available.width()).arg(available.height());
        for (const QString &button : buttonsOutOfReach(shown))
            faults << stop + QStringLiteral(": out of reach ") + button;
        // For Qt's file dialog the list is empty, so that dialog is checked for its frame and its
        // buttons but not for its texts.
        for (const QString &text : ownTexts(shown) ? cutTexts(shown) : QStringList())
            faults << stop + QStringLiteral(": cut ") + text;
        for (const QString &text : ownTexts(shown) ? TextFormatScan::offendingTexts(shown) : QStringList())
            faults << stop + QStringLiteral(": not in the German form ") + text;
        // A typed year stays the year typed: no date field with two digits.
        for (QDateTimeEdit *field : ownTexts(shown) ? shown->findChildren<QDateTimeEdit *>() : QList<QDateTimeEdit *>()) {
            // Fields that show no year pass. Of the others, "dd.MM.yyyy" passes and "dd.MM.yy" is
            // reported.
            if ((field->displayedSections() & QDateTimeEdit::YearSection)
                && !field->displayFormat().contains(QStringLiteral("yyyy")))
                faults << stop + QStringLiteral(": two-digit year in ") + field->displayFormat();
        }
    });
    // The window takes over the sample data before it is first shown, so the start view is built
    // from it.
    window.replaceDataStore(std::unique_ptr<DataStore>(tour.sampleModel()));
    window.restoreWindowState();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Being exposed is not enough: the tour starts once the start view has settled, so that it
    // does not measure a layout still in motion.
    QVERIFY(QTest::qWaitFor([&window] { return window.startViewSettled(); }));
    // The status line shows without maximising.
    QVERIFY(window.statusBar()->isVisible());
    QVERIFY(shownWhole(window.statusBar()));

    // Has to be set before run(). By their labels, these entries include quitting, logging out,
    // and deleting or replacing data that later stops still need.
    tour.setSkipped({QStringLiteral("Beenden"), QStringLiteral("Abmelden"), QStringLiteral("Mobile App öffnen..."),
                     QStringLiteral("Hilfe-Overlay anzeigen"), QStringLiteral("Buchung löschen"),
                     QStringLiteral("Buchung duplizieren"), QStringLiteral("Neues Projekt"),
                     QStringLiteral("Öffnen..."), QStringLiteral("Backup importieren..."),
                     QStringLiteral("Backup wiederherstellen..."), QStringLiteral("Einchecken"),
                     QStringLiteral("Auschecken"), QStringLiteral("Stornieren")});
    tour.run();
    qInfo().noquote() << tour.visited.join(QLatin1Char('\n'));
    qInfo().noquote() << "Nothing opened:" << tour.nothingOpened().join(QStringLiteral(", "));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    // The windows of the first day were all on the tour.
    const QString visited = tour.visited.join(QLatin1Char('\n'));
    // An empty fault list would also result from a tour that opened nothing, so the visited stops
    // must mention each of these. Most are class names; the one in quotation marks is looked up
    // together with its marks.
    for (const char *kind : {"BookingDialog", "InvoiceDialog", "InvoiceViewerDialog", "GuestManagementWindow",
                             "\"Gast auswählen\"", "AuditLogDialog", "ReportDialog", "BankStatementImportDialog",
                             "PaymentDialog", "SettingsWindow", "ObjectManagementWindow", "OpenInvoicesDialog"})
        QVERIFY2(visited.contains(QString::fromUtf8(kind)), kind);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// An Xvfb of its own with a 1280x720 screen; the display number is the
// one the server reports free.
int main(int argc, char *argv[])
{
    // Carries the display number from the server to this process: the child inherits the write end
    // and passes its number to Xvfb.
    int ready[2];
    if (pipe(ready) != 0)
        return 2;
    // Forked before a QApplication exists, so the child copies no Qt threads or connection.
    const pid_t server = fork();
    if (server == 0) {
        close(ready[0]);
        const QByteArray fd = QByteArray::number(ready[1]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        // Reached when Xvfb could not be executed. _exit() ends the child without running the exit
        // handlers or flushing the buffers copied from the parent.
        _exit(127);
    }
    // The parent must give up its write end, or the read below would wait forever if the server
    // ended without writing a number.
    close(ready[1]);
    QByteArray display;
    char c = 0;
    // Reads up to the newline, so "99\n" leaves "99" and DISPLAY becomes ":99". A closed pipe ends
    // the loop too.
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        display.append(c);
    close(ready[0]);
    // A failed fork also ends here: with no writer left, the loop above stopped at once.
    if (server < 0 || display.isEmpty()) {
        fprintf(stderr, "Xvfb did not start\n");
        return 2;
    }
    // Both variables are read when QApplication is constructed, so they have to be set before it.
    qputenv("DISPLAY", ":" + display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        // The inner block destroys the application, and with it the connection to the display,
        // before the server is stopped; losing the server first would break the connection under
        // Qt.
        QApplication app(argc, argv);
        TestWindowFit test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&test, argc, argv);
    }
    kill(server, SIGTERM);
    // Waits until the server has gone, so that no process is left behind, before the test's result
    // becomes the exit code.
    waitpid(server, nullptr, 0);
    return result;
}

#include "TestWindowFit.moc"
