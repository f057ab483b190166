// The buttons of the program's message boxes show their whole text: the
// style sheet's minimum width of a button box's buttons is no ceiling for
// a longer text, also once the sheet is scaled while a box is open. CTest
// runs the class once more with the whole screen scaled to 125 %.

#include "support/testmain.h"
#include "ui/messageprompt.h"
#include "ui/thememanager.h"

#include <QApplication>
#include <QtAlgorithms>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Lets the flags travel in a QVariant, which a test data column needs for its type.
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)

class TestMessageBoxButtons : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, so that they start from a known theme and 100 % whatever was
    // stored before.
    void initTestCase();
    void cleanup();
    void buttonsShowTheirText_data();
    void buttonsShowTheirText();
    void buttonsFollowAZoomWhileOpen();

private:
    // Parent of the message boxes; it is not shown itself.
    QWidget m_parent;
};

namespace {

// Stores the zoom and then applies the sheet, in this order so that the new value is there when
// the sheet is built. The settings are named outright: their application name differs from the one
// initTestCase() sets, so a plain QSettings() would write to another place.
void setZoom(int percent)
{
    QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel"))
        .setValue(QStringLiteral("app/uiScalePercent"), percent);
    ThemeManager::instance()->applyStyleSheet();
}

// Each button whose text is wider than the room inside its padding.
QStringList cutButtons(QWidget *box)
{
    QStringList cut;
    for (QPushButton *button : box->findChildren<QPushButton *>()) {
        // A hidden button need not be laid out and one without text has nothing to cut, so neither
        // may count as a failure.
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // Asks the button's own style for the room left for its contents, so padding and borders
        // from the style sheet are already taken off.
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const int needed = button->fontMetrics().horizontalAdvance(button->text());
        // Two ways to be too small: the text does not fit inside, or the button got less than it
        // asks for. With 90 px inside for 104 px of text, the first applies even if the button has
        // its full size hint.
        if (room.width() < needed || button->width() < button->sizeHint().width())
            cut << QStringLiteral("\"%1\": %2 px inside for %3 px of text (button %4, asks %5)")
                       .arg(button->text())
                       .arg(room.width())
                       .arg(needed)
                       .arg(button->width())
                       .arg(button->sizeHint().width());
    }
    return cut;
}

// Runs `look` on the real box once it is shown, then closes it.
void whileShown(const std::function<void(QMessageBox *)> &look, const std::function<void()> &open)
{
    // Tells a look that happened from one that never did; without it, a box that did not appear
    // would leave the caller's list of cut buttons empty, as if all were well.
    bool looked = false;
    // Queued before open() because that call blocks in the modal box's own event loop. The timer
    // fires inside that loop, when the box is the active modal widget. The captured references
    // hold because open() has not returned by then.
    QTimer::singleShot(0, qApp, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        QVERIFY(QTest::qWaitForWindowExposed(box));
        look(box);
        looked = true;
        // Ends the box's event loop, which lets open() return.
        box->done(0);
    });
    open();
    QVERIFY(looked);
}

} // namespace

void TestMessageBoxButtons::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QSettings().setValue("app/theme", 0);
    setZoom(100);
}

// QtTest calls this after each data row, failed ones included, so a zoom of 150 does not carry
// over into the next row.
void TestMessageBoxButtons::cleanup()
{
    setZoom(100);
}

void TestMessageBoxButtons::buttonsShowTheirText_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");

    const QStringList duplicate{QStringLiteral("Trotzdem speichern"), QStringLiteral("Zusammenführen"),
                                QStringLiteral("Abbrechen")};
    const QStringList conflict{QStringLiteral("Überschreiben"), QStringLiteral("Neu laden"),
                               QStringLiteral("Abbrechen")};
    const QStringList cancelStay{QStringLiteral("Stornieren"), QStringLiteral("Abbrechen")};
    const QMessageBox::StandardButtons closing = QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel;
    // Five prompts at three zooms make 15 rows. The zoom is part of the row name, which keeps the
    // names distinct.
    for (const int zoom : {100, 130, 150}) {
        const QByteArray at = " at " + QByteArray::number(zoom) + " %";
        QTest::newRow("duplicate guest" + at) << zoom << duplicate << QMessageBox::StandardButtons();
        QTest::newRow("changed elsewhere" + at) << zoom << conflict << QMessageBox::StandardButtons();
        QTest::newRow("cancel stays" + at) << zoom << cancelStay << QMessageBox::StandardButtons();
        // An empty list of choices marks a prompt with standard buttons; the test picks the call
        // by it.
        QTest::newRow("unsaved settings" + at) << zoom << QStringList() << closing;
        QTest::newRow("yes or no" + at) << zoom << QStringList()
                                        << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No);
    }
}

void TestMessageBoxButtons::buttonsShowTheirText()
{
    QFETCH(int, zoom);
    QFETCH(QStringList, choices);
    QFETCH(QMessageBox::StandardButtons, buttons);
    // Set before the box exists, so this test covers a box that is born at the zoom;
    // buttonsFollowAZoomWhileOpen() covers the change under an open one.
    setZoom(zoom);

    MessagePrompt::Request request;
    request.parent = &m_parent;
    request.icon = QMessageBox::Question;
    request.title = QStringLiteral("Mögliches Duplikat gefunden");
    request.text = QStringLiteral("Es existieren bereits ähnliche Gäste:");
    request.informativeText = QStringLiteral("Max Mustermann (ID: 3, max@example.com)");
    request.choices = choices;
    request.buttons = buttons;
    QStringList cut;
    int shown = 0;
    whileShown(
        [&](QMessageBox *box) {
            // Has to be counted while the box is open, as the box is out of reach once the call
            // returns.
            shown = int(box->findChildren<QPushButton *>().size());
            cut = cutButtons(box);
        },
        [&] {
            if (choices.isEmpty())
                MessagePrompt::show(request);
            else
                MessagePrompt::choose(request);
        });
    // Guards against an empty result from a box without buttons. Each standard button used here is
    // a single bit, so the number of set bits is the number of buttons: Apply, Discard and Cancel
    // give 3. With own choices it is the length of the list.
    QCOMPARE(shown, choices.isEmpty() ? int(qPopulationCount(uint(buttons.toInt()))) : int(choices.size()));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TestMessageBoxButtons::buttonsFollowAZoomWhileOpen()
{
    MessagePrompt::Request request;
    request.parent = &m_parent;
    request.title = QStringLiteral("Mögliches Duplikat gefunden");
    request.text = QStringLiteral("Es existieren bereits ähnliche Gäste:");
    request.choices = {QStringLiteral("Trotzdem speichern"), QStringLiteral("Zusammenführen"),
                       QStringLiteral("Abbrechen")};
    QStringList cut;
    whileShown(
        [&](QMessageBox *box) {
            // Changes the sheet under the open box, whose buttons were already sized for 100 %.
            setZoom(150);
            box->adjustSize();
            // One turn of the event loop lets pending layout and style events through; measured
            // before that, the buttons could still have their old sizes.
            QTest::qWait(0);
            cut = cutButtons(box);
        },
        [&] { MessagePrompt::choose(request); });
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

QUELMONT_TEST_MAIN(TestMessageBoxButtons)
#include "TestMessageBoxButtons.moc"
