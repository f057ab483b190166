/*
 * Checks the helpers that give tables, combo boxes and VAT rates their common look. Most tests
 * call a helper on a fresh widget and read back sizes, resize modes, item texts and marker
 * properties. The compact look itself is measured under the application's light and dark sheets,
 * against widgets that carry an equivalent sheet of their own. Null widgets are passed to several
 * helpers, which must simply return.
 */
#include "support/testmain.h"
#include "ui/tablestylehelpers.h"
#include "ui/thememanager.h"

#include "model/referencerecords.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTest>

namespace {

// A record with just the rate set, which is what the combo box needs for its text and data.
VatRate vat(double rate)
{
    VatRate v;
    v.rate = rate;
    return v;
}

} // namespace

class TestTableStyleHelpers : public QObject
{
    Q_OBJECT

private slots:
    void formatVatRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        // Whole rates show no decimals, others a German decimal comma: 19.0 becomes "19 %" and 5.5
        // becomes "5,5 %".
        QTest::newRow("19") << 19.0 << "19 %";
        QTest::newRow("7") << 7.0 << "7 %";
        QTest::newRow("0") << 0.0 << "0 %";
        QTest::newRow("5.5") << 5.5 << "5,5 %";
    }

    void formatVatRate()
    {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QCOMPARE(TableStyleHelpers::formatVatRate(rate), text);
    }

    void fillWithoutRatesGivesDefaultsSilently()
    {
        QComboBox combo;
        // An item from before, so that the count of 3 below proves that filling replaces the old
        // entries instead of adding to them.
        combo.addItem(QStringLiteral("alt"), 3.0);
        QSignalSpy spy(&combo, &QComboBox::currentIndexChanged);
        TableStyleHelpers::fillVatRateCombo(&combo, {});
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(0), QStringLiteral("0 %"));
        QCOMPARE(combo.itemText(1), QStringLiteral("7 %"));
        QCOMPARE(combo.itemText(2), QStringLiteral("19 %"));
        QCOMPARE(combo.itemData(2).toDouble(), 19.0);
        // Clearing and refilling changes the current index, yet listeners must not take that for a
        // choice of the user. The next check makes sure that the signals are let through again
        // afterwards.
        QCOMPARE(spy.count(), 0);
        QVERIFY(!combo.signalsBlocked());

        // Rates that are given take the place of the three defaults and keep their order, so 10.7
        // lands at index 1.
        TableStyleHelpers::fillVatRateCombo(&combo, {vat(19), vat(10.7)});
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(1), QStringLiteral("10,7 %"));
        QCOMPARE(spy.count(), 0);
        TableStyleHelpers::fillVatRateCombo(nullptr, {});
    }

    void selectVatRate()
    {
        QComboBox combo;
        TableStyleHelpers::fillVatRateCombo(&combo, {});
        // The defaults are 0, 7 and 19, so 7 is at index 1. The item added below gets index 3.
        TableStyleHelpers::selectVatRate(&combo, 7.0);
        QCOMPARE(combo.currentIndex(), 1);

        // Found by its text when no item carries the rate as data.
        combo.addItem(QStringLiteral("5,5 %"));
        TableStyleHelpers::selectVatRate(&combo, 5.5);
        QCOMPARE(combo.currentIndex(), 3);

        // A rate found neither as data nor as text leaves the selection where it was, here at 3.
        TableStyleHelpers::selectVatRate(&combo, 16.0);
        QCOMPARE(combo.currentIndex(), 3);
        TableStyleHelpers::selectVatRate(nullptr, 7.0);
    }

    void fitRowHeights()
    {
        QTableWidget table(3, 2);
        const int base = table.verticalHeader()->defaultSectionSize();
        // A row that is too high has to shrink back to the default height, not just low rows grow.
        table.setRowHeight(1, base + 40);
        TableStyleHelpers::fitRowHeights(&table);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(table.rowHeight(row), base);

        auto *spin = new QSpinBox;
        spin->setMinimumHeight(base + 30);
        table.setCellWidget(2, 1, spin);
        TableStyleHelpers::fitRowHeights(&table);
        // The row takes the height its cell widget asks for plus 2 pixels, but at least the
        // default height. Rows without such a widget stay at the default.
        QCOMPARE(table.rowHeight(2), std::max(base, spin->sizeHint().height() + 2));
        QCOMPARE(table.rowHeight(0), base);
        TableStyleHelpers::fitRowHeights(nullptr);
    }

    void compactCombo()
    {
        QComboBox combo;
        combo.addItem(QStringLiteral("pro Nacht")); // 9 characters
        combo.setStyleSheet(QStringLiteral("QComboBox { color: red; }"));
        TableStyleHelpers::setupCompactCombo(&combo, 4);
        // The larger of the longest item text and the requested length wins: 9 characters against
        // 4 gives 9, and against 12 further down gives 12.
        QCOMPARE(combo.minimumContentsLength(), 9);
        QCOMPARE(combo.sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
        QCOMPARE(combo.maximumWidth(), 140);
        // The look comes from the application's sheet: the combo's own stays.
        QCOMPARE(combo.styleSheet(), QStringLiteral("QComboBox { color: red; }"));
        QVERIFY(combo.property(TableStyleHelpers::CompactComboProperty).toBool());
        TableStyleHelpers::setupCompactCombo(&combo, 12);
        QCOMPARE(combo.minimumContentsLength(), 12);
    }

    void editableTable()
    {
        // Six columns, so that each kind of width occurs: 0 and 1 follow their contents, 2 to 4
        // are fixed and 5 takes the rest.
        QTableWidget table(2, 6);
        TableStyleHelpers::setupEditableTable(&table);
        QHeaderView *header = table.horizontalHeader();
        QVERIFY(header->stretchLastSection());
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::ResizeToContents);
        QCOMPARE(header->sectionResizeMode(1), QHeaderView::ResizeToContents);
        QCOMPARE(header->sectionResizeMode(2), QHeaderView::Fixed);
        QCOMPARE(header->sectionSize(2), 96);
        QCOMPARE(header->sectionSize(3), 96);
        QCOMPARE(header->sectionSize(4), 118);
        QCOMPARE(header->sectionResizeMode(5), QHeaderView::Stretch);
        QCOMPARE(table.verticalHeader()->defaultSectionSize(), 38);
        QCOMPARE(table.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QVERIFY(table.styleSheet().isEmpty());
        // The table gets no sheet of its own; the application's sheet recognises it by this
        // property.
        QVERIFY(table.property(TableStyleHelpers::EditableTableProperty).toBool());
        TableStyleHelpers::setupEditableTable(nullptr);
    }

    // Under the application's sheet, in light and dark, the marked inputs
    // look as they did with the sheets of their own they had before,
    // whether marked before or after they were first styled.
    void compactLookFromTheApplicationSheet_data()
    {
        QTest::addColumn<bool>("dark");
        // True means that the widgets are styled first and marked afterwards, so the helpers must
        // have them styled again. False means that they are marked before they are shown.
        QTest::addColumn<bool>("markedWhenStyled");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("light, marked when styled") << false << true;
    }
    void compactLookFromTheApplicationSheet()
    {
        QFETCH(bool, dark);
        QFETCH(bool, markedWhenStyled);
        qApp->setStyleSheet(dark ? ThemeManager::darkStyleSheet() : ThemeManager::lightStyleSheet());
        // Runs on every way out, also when a comparison fails and returns early, so later tests do
        // not inherit the sheet.
        const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });

        QComboBox plainCombo;
        QComboBox ownSheetCombo;
        QComboBox compactCombo;
        for (QComboBox *combo : {&plainCombo, &ownSheetCombo, &compactCombo})
            combo->addItem(QStringLiteral("pro Nacht"));
        // What the helper did before, with a sheet of the combo's own.
        const auto ownSheet = [&ownSheetCombo] {
            ownSheetCombo.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // Matches what setupCompactCombo() works out below: "pro Nacht" has 9 characters, more
            // than the 4 requested.
            ownSheetCombo.setMinimumContentsLength(9);
            ownSheetCombo.setMaximumWidth(140);
            ownSheetCombo.setStyleSheet(QStringLiteral("QComboBox { padding: 2px 6px; min-height: 22px; }"));
        };
        QTableWidget plainTable(1, 6);
        QTableWidget ownSheetTable(1, 6);
        ownSheetTable.setStyleSheet(QStringLiteral(
            "QTableView::item { padding: 4px 6px; }"
            "QTableView QLineEdit { padding: 2px 4px; min-height: 20px; border-radius: 3px; }"
            "QTableView QComboBox { padding: 2px 6px; min-height: 22px; }"));
        QTableWidget editableTable(1, 6);
        QLineEdit *edits[3];
        QComboBox *cellCombos[3];
        // The index is the same in all three arrays: 0 is the plain table, 1 the one with its own
        // sheet, 2 the one set up by the helper.
        QTableWidget *tables[] = {&plainTable, &ownSheetTable, &editableTable};
        for (int i = 0; i < 3; ++i) {
            edits[i] = new QLineEdit;
            cellCombos[i] = new QComboBox;
            cellCombos[i]->addItem(QStringLiteral("pro Nacht"));
        }
        // Puts a combo box and a line edit into the table's only row; from then on the table owns
        // them.
        const auto fill = [&](int i) {
            tables[i]->setCellWidget(0, 4, cellCombos[i]);
            tables[i]->setCellWidget(0, 5, edits[i]);
        };
        fill(0);
        fill(1);
        if (markedWhenStyled) {
            fill(2);
            compactCombo.ensurePolished();
            ownSheetCombo.ensurePolished();
            // Polishing reaches the children too, so the cell widgets are styled before the table
            // is marked.
            editableTable.ensurePolished();
        }
        ownSheet();
        TableStyleHelpers::setupCompactCombo(&compactCombo, 4);
        TableStyleHelpers::setupEditableTable(&editableTable);
        if (!markedWhenStyled)
            fill(2);
        // Showing the tables polishes whatever has not been styled yet, so the size hints below
        // include the sheets.
        for (QTableWidget *table : tables)
            table->show();

        QCOMPARE(compactCombo.sizeHint(), ownSheetCombo.sizeHint());
        QCOMPARE(edits[2]->sizeHint(), edits[1]->sizeHint());
        QCOMPARE(cellCombos[2]->sizeHint(), cellCombos[1]->sizeHint());
        // And they are smaller than the same inputs elsewhere.
        QVERIFY(edits[2]->sizeHint().height() < edits[0]->sizeHint().height());
        QVERIFY(cellCombos[2]->sizeHint().height() < cellCombos[0]->sizeHint().height());
    }

    void editableTableBeforeItsColumnsExist()
    {
        // A view whose model comes later has no sections yet.
        QTableWidget table(0, 0);
        // With no columns there is no section whose resize mode could be set, so the helper has to
        // check the count first. Called again once the columns exist, it sets them up as usual.
        TableStyleHelpers::setupEditableTable(&table);
        table.setColumnCount(3);
        TableStyleHelpers::setupEditableTable(&table);
        QCOMPARE(table.horizontalHeader()->sectionResizeMode(2), QHeaderView::Fixed);
        QCOMPARE(table.verticalHeader()->defaultSectionSize(), 38);
    }
};

QUELMONT_TEST_MAIN(TestTableStyleHelpers)
#include "TestTableStyleHelpers.moc"
