/*
 * Checks the application's own widgets by what can be seen from outside: texts, hidden parts,
 * object names, the properties that style sheet rules select on, and pixels of grabbed pictures.
 * The light theme is stored and applied once before the tests, and the expected colours of badges
 * and key figure cards depend on it. Each test builds its widgets anew, so the tests share nothing
 * but the application's sheet and settings. Status texts and card variants run as data rows.
 */
#include "support/testmain.h"
#include "ui/emptystate.h"
#include "ui/fluentcard.h"
#include "ui/iconfont.h"
#include "ui/kpicard.h"
#include "ui/navigationitem.h"
#include "ui/statusbadge.h"
#include "ui/thememanager.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

class TestStyledWidgets : public QObject
{
    Q_OBJECT

private slots:
    // The names decide which settings QSettings() opens, so they are set before the theme is
    // stored. The theme has to be stored before the first call of instance(), since without a
    // stored value the manager starts dark.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
        QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
        QSettings().setValue("app/theme", 0);
        ThemeManager::instance()->applyStyleSheet();
        QVERIFY(!ThemeManager::instance()->isDark());
    }

    void fluentCardHeader()
    {
        FluentCard card;
        QCOMPARE(card.objectName(), QStringLiteral("card"));
        // The card is not shown in this test, so isVisible() would be false for every part.
        // isHidden() tells whether the label itself was hidden.
        QVERIFY(card.titleLabel()->isHidden());
        QVERIFY(card.subtitleLabel()->isHidden());

        card.setTitle(QStringLiteral("Gäste"));
        card.setSubtitle(QStringLiteral("alle"));
        QVERIFY(!card.titleLabel()->isHidden());
        QCOMPARE(card.title(), QStringLiteral("Gäste"));
        QCOMPARE(card.subtitle(), QStringLiteral("alle"));
        card.setTitle(QString());
        QVERIFY(card.titleLabel()->isHidden());

        FluentCard titled(QStringLiteral("Zimmer"));
        QVERIFY(!titled.titleLabel()->isHidden());
        auto *content = new QLabel(QStringLiteral("Inhalt"));
        titled.addWidget(content);
        titled.addWidget(nullptr);
        titled.addLayout(nullptr);
        // The label was made without a parent; adding it hands it to the card, which deletes it.
        QCOMPARE(content->parentWidget(), &titled);
    }

    void fluentCardShadow()
    {
        QWidget window;
        window.resize(400, 300);
        auto *card = new FluentCard(QStringLiteral("Adresse"), &window);
        card->setGeometry(50, 40, 200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The shadow is drawn beside the card, not by an effect over it
        // that renders the card again on every repaint of a field.
        QVERIFY(!card->graphicsEffect());
        // Returns the last direct child that is not the given card, or null if there is none. This
        // finds the shadow because the parent holds nothing else; with a null card any child
        // counts.
        const auto shadowOf = [](QWidget *parent, QWidget *card) {
            QWidget *found = nullptr;
            for (QWidget *child : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (child != card)
                    found = child;
            return found;
        };
        QWidget *shadow = shadowOf(&window, card);
        QVERIFY(shadow);
        QVERIFY(shadow->isVisible());
        QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(shadow->geometry().contains(card->geometry()));
        // Children are listed from back to front, so being first means that the shadow lies
        // beneath the card.
        QCOMPARE(window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).first(), shadow);

        // Darker just below the card than the window further off.
        QImage drawn(window.size(), QImage::Format_RGB32);
        // The white ground gives see-through parts of the grabbed window a defined colour.
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            painter.drawPixmap(0, 0, window.grab());
        }
        const int x = card->geometry().center().x();
        // The card starts at 40 and is 100 high, so its bottom is 139. The pixels compared lie at
        // 142, 159 and 179: the first must be darker than the last, the second equal to it, so the
        // shadow has ended 20 pixels below the card.
        const int below = card->geometry().bottom();
        QVERIFY(qGray(drawn.pixel(x, below + 3)) < qGray(drawn.pixel(x, below + 40)));
        QCOMPARE(drawn.pixel(x, below + 20), drawn.pixel(x, below + 40));

        card->move(100, 120);
        // The shadow sits 2 pixels lower than the card and has to keep that offset when the card
        // moves.
        QCOMPARE(shadow->geometry().center() - card->geometry().center(), QPoint(0, 2));
        card->hide();
        QVERIFY(!shadow->isVisible());
        card->show();
        QVERIFY(shadow->isVisible());

        QWidget other;
        card->setParent(&other);
        QCOMPARE(shadow->parentWidget(), &other);
        delete card;
        // No event loop runs between these lines, so a shadow removed with deleteLater() would
        // still be there. Sending the deferred deletions clears it before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shadowOf(&other, nullptr));
    }

    void bookingStatusBadge_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("type");
        QTest::newRow("Eingecheckt") << "Eingecheckt" << int(StatusBadge::Success);
        QTest::newRow("checked_out") << "checked_out" << int(StatusBadge::Neutral);
        QTest::newRow("Vorläufig") << "Vorläufig" << int(StatusBadge::Warning);
        QTest::newRow("Bestätigt") << "Bestätigt" << int(StatusBadge::Info);
        QTest::newRow("CONFIRMED") << "CONFIRMED" << int(StatusBadge::Info);
        QTest::newRow("Offen") << "Offen" << int(StatusBadge::Warning);
        QTest::newRow("Storniert") << "Storniert" << int(StatusBadge::Danger);
        // The text holds the words for both states; the cancellation must decide, whatever else is
        // mentioned.
        QTest::newRow("cancelled wins over confirmed") << "storniert (war bestätigt)" << int(StatusBadge::Danger);
        QTest::newRow("empty") << "" << int(StatusBadge::Neutral);
        QTest::newRow("unknown") << "Warteliste" << int(StatusBadge::Neutral);
    }

    void bookingStatusBadge()
    {
        QFETCH(QString, status);
        QFETCH(int, type);
        // The badge comes without a parent, so it belongs to the caller, here to the unique_ptr.
        std::unique_ptr<StatusBadge> badge(StatusBadge::forBookingStatus(status));
        QCOMPARE(int(badge->type()), type);
        QCOMPARE(badge->text(), status);
        QVERIFY(!badge->parent());
    }

    void badgeTypeSelectsRule()
    {
        StatusBadge badge(QStringLiteral("Neu"), StatusBadge::Success);
        QCOMPARE(badge.property("badge").toString(), QStringLiteral("success"));
        QCOMPARE(badge.minimumHeight(), 22);
        badge.show();
        const QImage before = badge.grab().toImage();
        // Taken one pixel below the top edge rather than in the middle, where a letter could be
        // hit instead of the background.
        QCOMPARE(before.pixelColor(before.width() / 2, 1), QColor("#107c10"));

        badge.setType(StatusBadge::Danger);
        QCOMPARE(badge.property("badge").toString(), QStringLiteral("danger"));
        const QImage after = badge.grab().toImage();
        // A changed property alone does not make Qt apply the sheet's rules again. This colour
        // proves that setType() also has the badge styled anew.
        QCOMPARE(after.pixelColor(after.width() / 2, 1), QColor("#d13438"));

        StatusBadge plain;
        QCOMPARE(plain.type(), StatusBadge::Neutral);
        QCOMPARE(plain.property("badge").toString(), QStringLiteral("neutral"));
    }

    void kpiCardVariantColoursGlyph_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("colour");
        QTest::newRow("0") << 0 << "accent" << "#009688";
        QTest::newRow("1") << 1 << "accent" << "#009688";
        // The variants 0 and 1 share the accent colour, 2 to 4 have their own, and 7 stands for a
        // number outside these, which gets the secondary colour.
        QTest::newRow("2") << 2 << "success" << "#107c10";
        QTest::newRow("3") << 3 << "warning" << "#f7b500";
        QTest::newRow("4") << 4 << "error" << "#d13438";
        QTest::newRow("7") << 7 << "secondary" << "#605e5c";
    }

    void kpiCardVariantColoursGlyph()
    {
        QFETCH(int, variant);
        QFETCH(QString, name);
        QFETCH(QString, colour);
        KpiCard card("\xEE\x9C\x80", QStringLiteral("Belegung"));
        card.setVariant(variant);
        card.setValue(QStringLiteral("42 %"));
        // Shown first, so that the sheet has been applied by the time the label's palette is read.
        card.show();
        QCOMPARE(card.iconLabel()->objectName(), name);
        QCOMPARE(card.iconLabel()->palette().color(QPalette::WindowText), QColor(colour));
        QCOMPARE(card.captionLabel()->text(), QStringLiteral("Belegung"));
        QCOMPARE(card.valueLabel()->text(), QStringLiteral("42 %"));
        QCOMPARE(card.height(), 52);
        QCOMPARE(card.maximumWidth(), 180);
        card.setIcon(QString());
        QVERIFY(card.iconLabel()->text().isEmpty());
    }

    void iconButton()
    {
        QPushButton square;
        // A height of 0 means as high as wide: width 28 gives a minimum size of 28 by 28. The wide
        // button below passes 24 and gets that as its minimum height.
        IconFont::setupButton(&square, "\xEE\x9C\x90", 28, 0, 12);
        // Fixed in width; at least as tall, so a taller style is not cut.
        QCOMPARE(square.width(), 28);
        QCOMPARE(square.minimumSize(), QSize(28, 28));
        QCOMPARE(square.maximumWidth(), 28);
        QCOMPARE(square.property("variant").toString(), QStringLiteral("icon"));
        QCOMPARE(square.text(), QString::fromUtf8("\xEE\x9C\x90"));
        QCOMPARE(square.font().family(), IconFont::family());
        QCOMPARE(square.font().pointSize(), 12);
        QCOMPARE(square.cursor().shape(), Qt::PointingHandCursor);

        QToolButton wide;
        IconFont::setupButton(&wide, "+", 40, 24, 10);
        QCOMPARE(wide.width(), 40);
        QCOMPARE(wide.minimumHeight(), 24);
        // A null button must be passed over without a crash.
        IconFont::setupButton(nullptr, "+", 40, 24, 10);
    }

    void navigationItemCollapses()
    {
        NavigationItem item("\xEE\x9C\x80", QStringLiteral("Kalender"));
        QVERIFY(item.isCheckable());
        QCOMPARE(item.property("role").toString(), QStringLiteral("navItem"));
        // Expanded, the text is the glyph, three spaces and the label. Collapsed, only the glyph
        // stays and the label moves to the tooltip, which must be empty again after expanding.
        QCOMPARE(item.text(), QString::fromUtf8("\xEE\x9C\x80   Kalender"));
        QVERIFY(item.toolTip().isEmpty());
        item.setCollapsed(true);
        QCOMPARE(item.text(), QString::fromUtf8("\xEE\x9C\x80"));
        QCOMPARE(item.toolTip(), QStringLiteral("Kalender"));
        item.setCollapsed(false);
        QCOMPARE(item.text(), QString::fromUtf8("\xEE\x9C\x80   Kalender"));
        QVERIFY(item.toolTip().isEmpty());
    }

    void emptyStateAction()
    {
        EmptyState state;
        QCOMPARE(state.objectName(), QStringLiteral("emptyState"));
        QVERIFY(state.iconLabel()->isHidden());
        QVERIFY(state.actionButton()->isHidden());

        state.setIcon("\xEE\x9C\x80");
        state.setTitle(QStringLiteral("Keine Buchungen"));
        state.setDescription(QString());
        QVERIFY(!state.iconLabel()->isHidden());
        QVERIFY(!state.titleLabel()->isHidden());
        QVERIFY(state.descriptionLabel()->isHidden());
        state.setIcon(QString());
        QVERIFY(state.iconLabel()->isHidden());

        int first = 0, second = 0;
        state.setAction(QStringLiteral("Erste"), [&first] { ++first; });
        // The second action replaces the first. Were both callbacks connected, the one click below
        // would raise both counters.
        state.setAction(QStringLiteral("Neue Buchung"), [&second] { ++second; });
        QVERIFY(!state.actionButton()->isHidden());
        QCOMPARE(state.actionButton()->text(), QStringLiteral("Neue Buchung"));
        state.actionButton()->click();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);

        state.setAction(QStringLiteral("Nichts"), {});
        state.actionButton()->click(); // an empty callable is not invoked
        QCOMPARE(second, 1);

        state.clearAction();
        QVERIFY(state.actionButton()->isHidden());
        // click() also works on a hidden button, so this shows that no earlier callback is still
        // connected.
        state.actionButton()->click();
        QCOMPARE(second, 1);
    }
};

QUELMONT_TEST_MAIN(TestStyledWidgets)
#include "TestStyledWidgets.moc"
