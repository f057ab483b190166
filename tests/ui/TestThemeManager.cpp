/*
 * Checks the theme from the stored setting to the pixels on the screen. Tests that need a theme
 * store it, make a ThemeManager of their own and let it apply its sheet, then look at the sheet's
 * text, at Qt's messages or at grabbed pictures. Helpers build a window with many kinds of widget,
 * find the text colour in a picture and make single controls for the data rows. The title bar
 * functions are tested against a recording WindowChrome. Settings and the application's sheet are
 * shared state, so init() clears them before each test.
 */
#include "support/testmain.h"
#include "ui/thememanager.h"
#include "ui/themepalette.h"
#include "ui/uiscalemanager.h"
#include "ui/windowchrome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QHash>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include <functional>

namespace {

// Global because a Qt message handler is a plain function and cannot carry state. Tests clear the
// list before they install captureMessages().
QStringList g_messages;
// The handler that was installed before; it still gets each message and is put back afterwards.
QtMessageHandler g_previousHandler = nullptr;

void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // The offscreen platform's own complaints are not about the sheet.
    if (type != QtDebugMsg && !msg.contains(QLatin1String("propagateSizeHints")))
        g_messages.append(msg);
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

// Records what the title-bar functions ask of the window manager.
class RecordingChrome : public WindowChrome
{
public:
    // One request as it arrived. The value holds the backdrop type, or 1 and 0 for a dark and a
    // light title bar.
    struct Call { QString what; QWidget *window; int value; };
    QList<Call> calls;
    bool windows11 = true;
    // What the recorded functions answer, so that a test can play a window manager that refuses.
    bool result = true;

    bool isWindows11() const override { return windows11; }
    bool setBackdrop(QWidget *window, int type) override
    {
        calls.append({QStringLiteral("backdrop"), window, type});
        return result;
    }
    bool setDarkTitleBar(QWidget *window, bool dark) override
    {
        calls.append({QStringLiteral("darkTitleBar"), window, dark ? 1 : 0});
        return result;
    }
};

// One widget of every kind the sheet has rules for, with the names and
// properties the keyed rules select on.
QMainWindow *buildShowcase()
{
    // Made without a parent: the caller owns the window and, through it, everything added here.
    auto *window = new QMainWindow;
    window->resize(900, 700);
    window->menuBar()->addMenu(QStringLiteral("Datei"))->addAction(QStringLiteral("Öffnen"));
    auto *toolBar = window->addToolBar(QStringLiteral("Werkzeuge"));
    toolBar->addAction(QStringLiteral("Neu"))->setCheckable(true);
    toolBar->addSeparator();
    window->statusBar()->showMessage(QStringLiteral("Bereit"));
    auto *dock = new QDockWidget(QStringLiteral("Zimmer"), window);
    dock->setWidget(new QListWidget);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    // Adding to the layout makes the widget a child of the central widget, which is why nothing
    // here is deleted by hand.
    auto add = [layout](QWidget *w) { layout->addWidget(w); return w; };

    for (const char *variant : {"primary", "subtle", "icon", "hyperlink", "danger"}) {
        auto *b = new QPushButton(QString::fromLatin1(variant));
        // The sheet's rules select on this property. It is set before the widget is first styled,
        // so no second styling is needed.
        b->setProperty("variant", QString::fromLatin1(variant));
        add(b);
    }
    auto *secondary = new QPushButton(QStringLiteral("secondary"));
    // Found by its object name, unlike the variants above, so that rules of this form are used as
    // well.
    secondary->setObjectName(QStringLiteral("secondary"));
    add(secondary);
    auto *disabled = new QPushButton(QStringLiteral("aus"));
    disabled->setEnabled(false);
    add(disabled);
    auto *nav = new QPushButton(QStringLiteral("nav"));
    nav->setProperty("role", QStringLiteral("navItem"));
    nav->setCheckable(true);
    // Both checkable and checked, so that a rule for the checked state applies.
    nav->setChecked(true);
    add(nav);

    auto *edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("Suchen"));
    add(edit);
    add(new QTextEdit(QStringLiteral("Text")));
    add(new QSpinBox);
    add(new QDateEdit);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    add(combo);

    auto *table = new QTableWidget(3, 3);
    table->setAlternatingRowColors(true);
    add(table);
    auto *calendar = new QTableWidget(2, 2);
    // The name separates this table from the plain one above, so rules for either kind are used.
    calendar->setObjectName(QStringLiteral("calendarView"));
    add(calendar);
    auto *tree = new QTreeWidget;
    tree->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("x")}));
    add(tree);

    auto *group = new QGroupBox(QStringLiteral("Gruppe"));
    new QVBoxLayout(group);
    group->layout()->addWidget(new QCheckBox(QStringLiteral("Haken")));
    group->layout()->addWidget(new QRadioButton(QStringLiteral("Knopf")));
    add(group);

    auto *tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("Eins"));
    tabs->addTab(new QWidget, QStringLiteral("Zwei"));
    add(tabs);

    auto *progress = new QProgressBar;
    progress->setValue(40);
    add(progress);
    add(new QSlider(Qt::Horizontal));
    add(new QScrollBar(Qt::Horizontal));

    for (const char *variant : {"title", "largeTitle", "subtitle", "body", "caption", "secondary", "tertiary"}) {
        auto *l = new QLabel(QString::fromLatin1(variant));
        l->setProperty("variant", QString::fromLatin1(variant));
        add(l);
    }
    for (const char *badge : {"info", "success", "warning", "danger", "neutral"}) {
        auto *l = new QLabel(QString::fromLatin1(badge));
        l->setProperty("badge", QString::fromLatin1(badge));
        add(l);
    }
    for (const char *name : {"card", "cardSecondary", "divider", "emptyState", "settingsFooter"}) {
        auto *f = new QFrame;
        f->setObjectName(QString::fromLatin1(name));
        // An empty frame could shrink to nothing in the layout; with some height there is always
        // something to paint.
        f->setMinimumHeight(8);
        add(f);
    }
    for (const char *name : {"commandBar", "kpiContainer", "sidebar", "guestSidebar", "guestPanelToolbar"}) {
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        add(w);
    }
    auto *splitter = new QSplitter;
    splitter->addWidget(new QLabel(QStringLiteral("links")));
    splitter->addWidget(new QLabel(QStringLiteral("rechts")));
    add(splitter);
    add(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));

    window->setCentralWidget(central);
    return window;
}

// Suits widgets without text or children in the middle; otherwise the pixel would belong to those.
QColor pixelAtCentre(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// What the text of a control looks like: of the pixels of `image`, the one
// farthest in grey from the most common (the control's face), and how far.
struct TextInk {
    // Stays invalid as long as no pixel differs in grey from the face.
    QColor colour;
    // Difference in grey from 0 to 255; 0 means that the picture is of one grey throughout.
    int contrast = 0;
};

// Takes three passes: count the colours, pick the most frequent as the face, then find the colour
// farthest from it. With a white face at grey 255, black strokes at 0 and smoothed edges at 128,
// the contrasts are 0, 255 and 127, so black is the ink. The blended edge colours lose because
// they lie between the two. An image without pixels gives a contrast of 0 and an invalid colour.
TextInk textInk(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb face = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // If two colours are equally frequent, the first one met stays, and the order of a hash is
        // not fixed. The result is reliable only when one face colour clearly prevails.
        if (it.value() > most) {
            most = it.value();
            face = it.key();
        }
    }
    TextInk ink;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const int contrast = std::abs(qGray(it.key()) - qGray(face));
        if (contrast > ink.contrast) {
            ink.contrast = contrast;
            ink.colour = QColor::fromRgb(it.key());
        }
    }
    return ink;
}

// Sum of the differences in red, green and blue, from 0 to 765; transparency is ignored. White
// against #ebebeb differs by 20 in each channel and gives 60, which just misses a check for more
// than 60.
int colourDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Puts one control of a kind on the dialog, enabled or not, and returns
// what takes its picture once the dialog is shown: for menus, of the entry.
using Grab = std::function<QImage()>;
using ControlMaker = std::function<Grab(QDialog &dialog, QVBoxLayout *layout, bool enabled)>;

// The returned function refers to the dialog and the widget, so it must be called while both
// exist. It reads the geometry only then, after the layout has placed the widget. The widget has
// to be a direct child of the dialog, as its geometry counts from its parent.
Grab grabOnDialog(QDialog &dialog, QWidget *widget)
{
    // On the dialog, so that a see-through control shows what it is drawn on.
    return [&dialog, widget] { return dialog.grab(widget->geometry()).toImage(); };
}

// A null property gives a plain button, "objectName" sets the name, and anything else becomes a
// dynamic property. The pointers themselves are kept, not copies of the text, so pass string
// literals.
ControlMaker pushButton(const char *property, const char *value)
{
    return [property, value](QDialog &dialog, QVBoxLayout *layout, bool enabled) {
        auto *button = new QPushButton(QStringLiteral("Speichern"));
        // qstrcmp() accepts null and then reports a difference, so the plain case falls through to
        // the test below.
        if (qstrcmp(property, "objectName") == 0)
            button->setObjectName(QLatin1String(value));
        else if (property)
            button->setProperty(property, QString::fromLatin1(value));
        button->setEnabled(enabled);
        layout->addWidget(button);
        return grabOnDialog(dialog, button);
    };
}

// Makes a control of the given widget type. The fill function puts in the text, without which
// textInk() would have nothing to measure. The type must be named in the call, since it cannot be
// deduced from a lambda.
template<typename W>
ControlMaker control(const std::function<void(W *)> &fill)
{
    return [fill](QDialog &dialog, QVBoxLayout *layout, bool enabled) {
        auto *widget = new W;
        fill(widget);
        widget->setEnabled(enabled);
        layout->addWidget(widget);
        return grabOnDialog(dialog, widget);
    };
}

} // namespace

// Lets a maker function be a column of test data. The macro has to stand outside any namespace and
// before the column is first used.
Q_DECLARE_METATYPE(ControlMaker)

// Every event to a widget of one window, children included.
class EventTap : public QObject
{
public:
    // The filter sits on the application and so sees the events of all windows, which
    // eventFilter() narrows down to one. Qt drops the filter when this object is destroyed.
    EventTap(QWidget *window, std::function<void(QObject *, QEvent *)> seen)
        : m_window(window), m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // A dialog is its own window even when it has a parent, so its events do not count for the
        // window behind it.
        if (widget && widget->window() == m_window)
            m_seen(watched, event);
        // False lets the event go on to its receiver; the tap watches without changing anything.
        return false;
    }

private:
    // Compared but not dereferenced, and not owned.
    QWidget *m_window;
    std::function<void(QObject *, QEvent *)> m_seen;
};

class TestThemeManager : public QObject
{
    Q_OBJECT

private slots:
    // QSettings() without arguments takes its place from these names, so they must be set before
    // init() clears it for the first time.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
        QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    }

    // Qt Test calls this before every test function and every data row. Two stores are cleared:
    // the default one holds the theme, the named one the scale in percent. Without this a row
    // would start from the theme or scale of the row before.
    void init()
    {
        QSettings().clear();
        QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel")).clear();
        qApp->setStyleSheet(QString());
    }

    void storedTheme_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        // Three paths lead to a default: no value and an unknown number give the dark theme, while
        // a text that is no number gives the light one, as if it were 0.
        QTest::newRow("missing") << QVariant() << int(ThemeManager::Dark);
        QTest::newRow("0") << QVariant(0) << int(ThemeManager::Light);
        QTest::newRow("1") << QVariant(1) << int(ThemeManager::Dark);
        QTest::newRow("7") << QVariant(7) << int(ThemeManager::Dark);
        QTest::newRow("not a number") << QVariant(QStringLiteral("hell")) << int(ThemeManager::Light);
    }

    void storedTheme()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        // The invalid value of the "missing" row is not written, so the key really is absent.
        if (stored.isValid())
            QSettings().setValue("app/theme", stored);
        ThemeManager manager;
        QCOMPARE(int(manager.theme()), expected);
        QCOMPARE(manager.isDark(), expected == ThemeManager::Dark);
    }

    void setThemeStoresAppliesAndSignals()
    {
        ThemeManager manager; // dark on a first start
        QSignalSpy spy(&manager, &ThemeManager::themeChanged);

        // Choosing the theme that is already set must do nothing at all: no signal, no stored
        // value, no sheet.
        manager.setTheme(ThemeManager::Dark);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!QSettings().contains("app/theme"));
        QVERIFY(qApp->styleSheet().isEmpty());

        manager.toggleTheme();
        QCOMPARE(manager.theme(), ThemeManager::Light);
        QCOMPARE(QSettings().value("app/theme").toInt(), 0);
        QCOMPARE(qApp->styleSheet(), ThemeManager::lightStyleSheet());

        manager.toggleTheme();
        QCOMPARE(manager.theme(), ThemeManager::Dark);
        QCOMPARE(QSettings().value("app/theme").toInt(), 1);
        QCOMPARE(spy.count(), 2);
        // The signal carries the new theme, so the two toggles report light first and then dark.
        QCOMPARE(spy.at(0).at(0).value<ThemeManager::Theme>(), ThemeManager::Light);
        QCOMPARE(spy.at(1).at(0).value<ThemeManager::Theme>(), ThemeManager::Dark);
    }

    void paletteTextForms()
    {
        const QString light = ThemeManager::lightStyleSheet();
        // A rough lower bound that catches a sheet which is empty or cut short.
        QVERIFY(light.size() > 10000);
        QVERIFY(light.contains("background-color: rgba(255,255,255,1);"));
        QVERIFY(light.contains("background-color: rgba(245,245,245,1);"));
        QVERIFY(light.contains("background-color: #fbfbfb;"));
        // Transparency is written as a fraction with six significant digits: 10 of 255 is
        // 0.0392157, and 15 of 255 in the dark sheet is 0.0588235.
        QVERIFY(light.contains("rgba(0,0,0,0.0392157)"));
        QVERIFY(!light.contains("#FBFBFB"));

        const QString dark = ThemeManager::darkStyleSheet();
        QVERIFY(dark.contains("background-color: #2b2b2b;"));
        QVERIFY(dark.contains("rgba(255,255,255,0.0588235)"));
        QVERIFY(dark != light);

        QCOMPARE(ThemePalette::colorText(QColor(0, 0, 0, 10), ThemePalette::TextForm::Rgba),
                 QStringLiteral("rgba(0,0,0,0.0392157)"));
        // A colour that is partly transparent is written as rgba even when hex is asked for: 128
        // of 255 becomes 0.501961.
        QCOMPARE(ThemePalette::colorText(QColor(0, 150, 136, 128), ThemePalette::TextForm::Hex),
                 QStringLiteral("rgba(0,150,136,0.501961)"));
    }

    void noPlaceholderLeft_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("percent");
        // Two themes at three scales make six rows, named like "dark 150". The data function of
        // sheetParsesWithoutWarnings() calls this one, so a change here alters both tests.
        for (bool dark : {false, true})
            for (int percent : {75, 100, 150})
                QTest::addRow("%s %d", dark ? "dark" : "light", percent) << dark << percent;
    }

    void noPlaceholderLeft()
    {
        QFETCH(bool, dark);
        QFETCH(int, percent);
        const QString sheet = UiScaleManager::scaleStyleSheet(ThemeManager::buildStyleSheet(dark), percent);
        // Matches names between percent signs such as %TEXT_TER%. This check runs first because
        // its message shows the name left over; the next one also catches a lone percent sign.
        static const QRegularExpression placeholder(QStringLiteral("%[A-Z_0-9]+%"));
        QVERIFY2(!placeholder.match(sheet).hasMatch(), qPrintable(placeholder.match(sheet).captured()));
        QVERIFY(!sheet.contains(QLatin1Char('%')));
    }

    // Qt reports a broken sheet only through its message handler, and only
    // once the sheet is used on widgets.
    void sheetParsesWithoutWarnings_data() { noPlaceholderLeft_data(); }

    void sheetParsesWithoutWarnings()
    {
        QFETCH(bool, dark);
        QFETCH(int, percent);
        // Scale and theme are stored before the manager is made, so that it starts with the values
        // of this row.
        QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel"))
            .setValue("app/uiScalePercent", percent);
        QSettings().setValue("app/theme", dark ? 1 : 0);
        ThemeManager manager;

        g_messages.clear();
        // Installed before the sheet is applied, so that complaints are caught from the first
        // parse to the last paint.
        g_previousHandler = qInstallMessageHandler(captureMessages);
        manager.applyStyleSheet();
        std::unique_ptr<QMainWindow> window(buildShowcase());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QImage shot = window->grab().toImage();
        // Also paints children that are not on view, such as the page of the second tab, so that
        // their rules are used too.
        for (QWidget *w : window->findChildren<QWidget *>())
            w->grab();
        // Handles events still waiting while the handler is in place, so that late messages count
        // as well.
        qApp->processEvents();
        qInstallMessageHandler(g_previousHandler);

        QVERIFY(!shot.isNull());
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
        // What the application carries must be the built sheet scaled exactly once.
        QCOMPARE(qApp->styleSheet(), UiScaleManager::scaleStyleSheet(manager.buildStyleSheet(dark), percent));
    }

    // The check above would be worthless if Qt kept quiet about broken sheets.
    void brokenSheetIsNoticed()
    {
        g_messages.clear();
        g_previousHandler = qInstallMessageHandler(captureMessages);
        // The second closing brace has no partner and the last rule is left open, so the parser
        // must complain.
        qApp->setStyleSheet(QStringLiteral("QPushButton { color: red; } } QLabel {"));
        QPushButton button(QStringLiteral("x"));
        button.show();
        button.grab();
        // Handler and sheet are put back before the check, so a failure leaves neither behind for
        // the next test.
        qInstallMessageHandler(g_previousHandler);
        qApp->setStyleSheet(QString());
        QVERIFY(!g_messages.isEmpty());
    }

    void screenshotShowsThemeColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void screenshotShowsThemeColours()
    {
        QFETCH(bool, dark);
        QSettings().setValue("app/theme", dark ? 1 : 0);
        ThemeManager manager;
        manager.applyStyleSheet();

        QDialog dialog;
        dialog.resize(300, 200);
        auto *layout = new QVBoxLayout(&dialog);
        // The margin keeps the card away from the edge, so that the pixel at 5, 5 read below
        // belongs to the dialog's background.
        layout->setContentsMargins(40, 40, 40, 40);
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("card"));
        card->setMinimumSize(120, 60);
        layout->addWidget(card);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QCOMPARE(pixelAtCentre(card), manager.cardColor());
        const QImage whole = dialog.grab().toImage();
        QCOMPARE(whole.pixelColor(5, 5), manager.backgroundColor());
        // The colours are also compared with fixed values. Otherwise a wrong entry in the palette
        // would pass, since sheet and getter could agree on it.
        QCOMPARE(manager.cardColor(), QColor(dark ? "#2B2B2B" : "#FBFBFB"));
        QCOMPARE(manager.backgroundColor(), QColor(dark ? "#202020" : "#F3F3F3"));
    }

    // A control that may not be used must look so, whatever its kind or
    // variant: its text in the theme's muted colour, in both themes.
    void disabledLooksDisabled_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<ControlMaker>("make");
        const QList<QPair<const char *, ControlMaker>> kinds = {
            {"push button", pushButton(nullptr, nullptr)},
            {"primary", pushButton("variant", "primary")},
            {"accent", pushButton("accent", "true")},
            {"subtle", pushButton("variant", "subtle")},
            {"icon", pushButton("variant", "icon")},
            {"hyperlink", pushButton("variant", "hyperlink")},
            {"danger", pushButton("variant", "danger")},
            {"destructive", pushButton("variant", "destructive")},
            {"secondary by name", pushButton("objectName", "secondary")},
            {"danger by name", pushButton("objectName", "danger")},
            {"tool button", control<QToolButton>([](QToolButton *b) { b->setText(QStringLiteral("Neue Buchung")); })},
            {"combo box", control<QComboBox>([](QComboBox *c) { c->addItem(QStringLiteral("Doppelzimmer")); })},
            {"time edit", control<QTimeEdit>([](QTimeEdit *t) { t->setTime(QTime(11, 0)); })},
            {"date edit", control<QDateEdit>([](QDateEdit *d) { d->setDate(QDate(2025, 7, 10)); })},
            {"spin box", control<QSpinBox>([](QSpinBox *b) { b->setValue(42); })},
            {"line edit", control<QLineEdit>([](QLineEdit *e) { e->setText(QStringLiteral("Muster")); })},
            {"line edit with placeholder", control<QLineEdit>([](QLineEdit *e) {
                 e->setPlaceholderText(QStringLiteral("Name"));
                 // Typed text together with a hint: what gets measured must be the text, whose
                 // disabled colour could be mixed up with that of the hint.
                 e->setText(QStringLiteral("Muster"));
             })},
            {"plain text", control<QPlainTextEdit>([](QPlainTextEdit *e) { e->setPlainText(QStringLiteral("Muster")); })},
            {"check box", control<QCheckBox>([](QCheckBox *b) { b->setText(QStringLiteral("Frühstück")); })},
            {"menu entry", [](QDialog &dialog, QVBoxLayout *, bool enabled) {
                 // A menu is a window of its own and is not put into the layout; as a child of the
                 // dialog it is deleted with it.
                 auto *menu = new QMenu(&dialog);
                 QAction *action = menu->addAction(QStringLiteral("Neue Buchung"));
                 action->setEnabled(enabled);
                 return Grab([&dialog, menu, action] {
                     // Opened only when the picture is taken, because the position on the screen
                     // is known once the dialog is shown.
                     menu->popup(dialog.mapToGlobal(QPoint(0, 0)));
                     return menu->grab(menu->actionGeometry(action)).toImage();
                 });
             }},
            {"menu bar entry", [](QDialog &, QVBoxLayout *layout, bool enabled) {
                 auto *bar = new QMenuBar;
                 QMenu *menu = bar->addMenu(QStringLiteral("Bearbeiten"));
                 // The entry is disabled, not the whole bar, as happens when a single menu has
                 // nothing to offer.
                 menu->menuAction()->setEnabled(enabled);
                 layout->setMenuBar(bar);
                 return Grab([bar, menu] { return bar->grab(bar->actionGeometry(menu->menuAction())).toImage(); });
             }},
        };
        // 21 kinds in two themes make 42 rows, named like "dark, combo box".
        for (bool dark : {false, true})
            for (const auto &[name, make] : kinds)
                QTest::addRow("%s, %s", dark ? "dark" : "light", name) << dark << make;
    }

    void disabledLooksDisabled()
    {
        QFETCH(bool, dark);
        QFETCH(ControlMaker, make);
        QSettings().setValue("app/theme", dark ? 1 : 0);
        ThemeManager manager;
        manager.applyStyleSheet();

        // Index 0 is the enabled control, index 1 the disabled one.
        TextInk ink[2];
        for (bool enabled : {true, false}) {
            QDialog dialog;
            dialog.resize(320, 200);
            auto *layout = new QVBoxLayout(&dialog);
            // The function returned refers to this pass's dialog, so the picture must be taken
            // before the pass ends.
            const Grab grab = make(dialog, layout, enabled);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const QImage image = grab();
            QVERIFY(!image.isNull());
            // Only the measured ink outlives the dialog; the two states are compared after the
            // loop.
            ink[enabled ? 0 : 1] = textInk(image);
        }
        const TextInk &on = ink[0];
        const TextInk &off = ink[1];
        // Built once and kept, so that the pointers given to the checks stay valid and a failure
        // shows both colours.
        const QByteArray what = QStringLiteral("enabled %1 (contrast %2), disabled %3 (contrast %4)")
                                    .arg(on.colour.name()).arg(on.contrast).arg(off.colour.name()).arg(off.contrast)
                                    .toLatin1();
        QVERIFY2(on.contrast > 60, what.constData()); // the text is there at all
        // Enabled and disabled must differ clearly, by more than 60 over the three channels. The
        // last check then allows less than 30 from the muted colour, which leaves room for the
        // smoothing of letters.
        QVERIFY2(colourDistance(on.colour, off.colour) > 60, what.constData());
        // Muted the one way of the theme, not some other colour.
        QVERIFY2(colourDistance(off.colour, ThemePalette::color(QStringLiteral("%TEXT_TER%"), dark)) < 30,
                 what.constData());
    }

    // What the user types reads as text, also in a field that has a hint.
    void typedTextIsNotMuted_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void typedTextIsNotMuted()
    {
        QFETCH(bool, dark);
        QSettings().setValue("app/theme", dark ? 1 : 0);
        ThemeManager manager;
        manager.applyStyleSheet();
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        // Two fields with the same text that differ in the hint alone, so that any difference in
        // colour comes from the hint.
        auto *hinted = new QLineEdit(&dialog);
        hinted->setPlaceholderText(QStringLiteral("z. B. Hotel Seeblick"));
        hinted->setText(QStringLiteral("Pension Seeblick"));
        auto *plain = new QLineEdit(&dialog);
        plain->setText(QStringLiteral("Pension Seeblick"));
        // Something else that can take the focus; a blinking cursor or a focus frame would end up
        // in the pictures.
        auto *elsewhere = new QPushButton(QStringLiteral("OK"), &dialog);
        layout->addWidget(hinted);
        layout->addWidget(plain);
        layout->addWidget(elsewhere);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // No text cursor in either field.
        elsewhere->setFocus();
        const TextInk typed = textInk(hinted->grab().toImage());
        const TextInk reference = textInk(plain->grab().toImage());
        QVERIFY2(colourDistance(typed.colour, reference.colour) < 30,
                 qPrintable(typed.colour.name() + QLatin1Char(' ') + reference.colour.name()));
        // An empty field shows its hint muted.
        hinted->clear();
        // The same field, now empty, shows its hint. It must differ from typed text by more than
        // 60, which also proves that the first comparison can tell the two apart.
        const TextInk hint = textInk(hinted->grab().toImage());
        QVERIFY2(colourDistance(hint.colour, reference.colour) > 60,
                 qPrintable(hint.colour.name() + QLatin1Char(' ') + reference.colour.name()));
    }

    // A window that loses the focus to a dialog is not drawn anew: it
    // looks the same either way.
    void windowLosingTheFocusIsNotRepainted_data() { typedTextIsNotMuted_data(); }

    void windowLosingTheFocusIsNotRepainted()
    {
        QFETCH(bool, dark);
        QSettings().setValue("app/theme", dark ? 1 : 0);
        ThemeManager manager;
        manager.applyStyleSheet();
        QMainWindow window;
        auto *central = new QWidget(&window);
        auto *layout = new QVBoxLayout(central);
        // Nothing holds the focus, whose frame would change with it.
        auto *table = new QTableWidget(20, 5, central);
        // A current cell is included because its highlight is a likely thing to change when a
        // window becomes inactive.
        table->setCurrentCell(2, 2);
        auto *button = new QPushButton(QStringLiteral("Neue Buchung"), central);
        // The casts give the list a single element type, without which the loop would not compile.
        for (QWidget *widget : {static_cast<QWidget *>(table), static_cast<QWidget *>(button)})
            widget->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(table);
        layout->addWidget(new QLabel(QStringLiteral("Pension Seeblick"), central));
        layout->addWidget(button);
        window.setCentralWidget(central);
        window.resize(700, 500);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Gives paints left over from showing and activating the window time to finish before
        // counting starts.
        QTest::qWait(50);
        int paints = 0;
        const auto counter = [&paints](QObject *, QEvent *event) {
            paints += event->type() == QEvent::Paint ? 1 : 0;
        };
        // Made after the window has settled and before the dialog, so the count covers the loss of
        // focus alone. The counter refers to paints, which is declared earlier and so outlives the
        // tap.
        EventTap tap(&window, counter);
        QDialog dialog(&window);
        dialog.resize(300, 200);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // A repaint may be queued and come a little later, so the test waits before it trusts a
        // count of 0.
        QTest::qWait(50);
        QCOMPARE(paints, 0);
    }

    void colourGetters()
    {
        QSettings().setValue("app/theme", 0);
        ThemeManager light;
        QCOMPARE(light.borderColor(), QColor("#D2D0CE"));
        QCOMPARE(light.selectionColor(), QColor("#EFF6FC"));
        QCOMPARE(light.textSecondaryColor(), QColor("#605E5C"));
        // From here on the same manager answers for the dark theme, despite its name: the getters
        // must follow the change at once.
        light.setTheme(ThemeManager::Dark);
        QCOMPARE(light.borderColor(), QColor("#444444"));
        QCOMPARE(light.selectionColor(), QColor("#003258"));
        QCOMPARE(light.dividerColor(), QColor("#3A3A3A"));
        QCOMPARE(light.textPrimaryColor(), QColor("#FFFFFF"));
    }

    void windows11Version_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("expected");
        QTest::newRow("10.19045") << 10 << 19045 << false;
        QTest::newRow("10.21999") << 10 << 21999 << false;
        // Major version 10 counts from build 22000 on, so 21999 just fails. A higher major version
        // counts with any build, and a lower one does not even with build 30000.
        QTest::newRow("10.22000") << 10 << 22000 << true;
        QTest::newRow("11.0") << 11 << 0 << true;
        QTest::newRow("6.3") << 6 << 30000 << false;
    }

    void windows11Version()
    {
        QFETCH(int, major);
        QFETCH(int, build);
        QFETCH(bool, expected);
        QCOMPARE(WindowChrome::isWindows11Version(major, build), expected);
    }

    void titleBarGoesThroughChrome()
    {
        RecordingChrome chrome;
        QWidget window;

        // Without a window both functions must answer false by themselves, before the chrome is
        // asked; the empty list of calls proves it.
        QVERIFY(!applyMicaBackdrop(nullptr, 2, chrome));
        QVERIFY(!applyDarkTitleBar(nullptr, true, chrome));
        QVERIFY(chrome.calls.isEmpty());

        QVERIFY(isWindows11(chrome));
        QVERIFY(applyMicaBackdrop(&window, 2, chrome));
        QVERIFY(applyDarkTitleBar(&window, false, chrome));
        // A refusal by the window manager must reach the caller. The request is still recorded,
        // which makes it the third call.
        chrome.result = false;
        QVERIFY(!applyDarkTitleBar(&window, true, chrome));
        QCOMPARE(chrome.calls.size(), 3);
        QCOMPARE(chrome.calls[0].what, QStringLiteral("backdrop"));
        QCOMPARE(chrome.calls[0].window, &window);
        QCOMPARE(chrome.calls[0].value, 2);
        QCOMPARE(chrome.calls[1].what, QStringLiteral("darkTitleBar"));
        QCOMPARE(chrome.calls[1].value, 0);
        QCOMPARE(chrome.calls[2].value, 1);

        // The default chrome is a separate object, so what this test sets on the recorder does not
        // reach it.
        QVERIFY(&WindowChrome::platform() != &chrome);
    }

    void platformChromeOutsideWindows()
    {
#ifdef Q_OS_WIN
        QSKIP("The window manager answers on Windows");
#else
        QWidget window;
        window.show();
        // Called without a chrome, the functions use the default one. Elsewhere than on Windows it
        // must report false, also for a real window that is shown, so callers need no platform
        // check of their own.
        QVERIFY(!isWindows11());
        QVERIFY(!applyMicaBackdrop(&window, 2));
        QVERIFY(!applyDarkTitleBar(&window, true));
#endif
    }
};

QUELMONT_TEST_MAIN(TestThemeManager)
#include "TestThemeManager.moc"
