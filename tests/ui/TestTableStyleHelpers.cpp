#include "support/testmain.h"
#include "ui/tablestylehelpers.h"

#include "model/referencerecords.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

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
        combo.addItem(QStringLiteral("alt"), 3.0);
        QSignalSpy spy(&combo, &QComboBox::currentIndexChanged);
        TableStyleHelpers::fillVatRateCombo(&combo, {});
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(0), QStringLiteral("0 %"));
        QCOMPARE(combo.itemText(1), QStringLiteral("7 %"));
        QCOMPARE(combo.itemText(2), QStringLiteral("19 %"));
        QCOMPARE(combo.itemData(2).toDouble(), 19.0);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!combo.signalsBlocked());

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
        TableStyleHelpers::selectVatRate(&combo, 7.0);
        QCOMPARE(combo.currentIndex(), 1);

        // Found by its text when no item carries the rate as data.
        combo.addItem(QStringLiteral("5,5 %"));
        TableStyleHelpers::selectVatRate(&combo, 5.5);
        QCOMPARE(combo.currentIndex(), 3);

        TableStyleHelpers::selectVatRate(&combo, 16.0);
        QCOMPARE(combo.currentIndex(), 3);
        TableStyleHelpers::selectVatRate(nullptr, 7.0);
    }

    void fitRowHeights()
    {
        QTableWidget table(3, 2);
        const int base = table.verticalHeader()->defaultSectionSize();
        table.setRowHeight(1, base + 40);
        TableStyleHelpers::fitRowHeights(&table);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(table.rowHeight(row), base);

        auto *spin = new QSpinBox;
        spin->setMinimumHeight(base + 30);
        table.setCellWidget(2, 1, spin);
        TableStyleHelpers::fitRowHeights(&table);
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
        QCOMPARE(combo.minimumContentsLength(), 9);
        QCOMPARE(combo.sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
        QCOMPARE(combo.maximumWidth(), 140);
        QCOMPARE(combo.styleSheet(), QStringLiteral("QComboBox { padding: 2px 6px; min-height: 22px; }"));
        TableStyleHelpers::setupCompactCombo(&combo, 12);
        QCOMPARE(combo.minimumContentsLength(), 12);
    }

    void editableTable()
    {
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
        QCOMPARE(table.styleSheet(), TableStyleHelpers::itemPaddingStyleSheet());

        TableStyleHelpers::setupEditableTable(&table);
        QCOMPARE(table.styleSheet(), TableStyleHelpers::itemPaddingStyleSheet().repeated(2));
        TableStyleHelpers::setupEditableTable(nullptr);
    }

    void editableTableBeforeItsColumnsExist()
    {
        // A view whose model comes later has no sections yet.
        QTableWidget table(0, 0);
        TableStyleHelpers::setupEditableTable(&table);
        table.setColumnCount(3);
        TableStyleHelpers::setupEditableTable(&table);
        QCOMPARE(table.horizontalHeader()->sectionResizeMode(2), QHeaderView::Fixed);
        QCOMPARE(table.verticalHeader()->defaultSectionSize(), 38);
    }
};

QUELMONT_TEST_MAIN(TestTableStyleHelpers)
#include "TestTableStyleHelpers.moc"
