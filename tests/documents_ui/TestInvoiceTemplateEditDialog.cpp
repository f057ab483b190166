// The invoice template editor: every field of the record in and out of the
// form, trimmed; OK and Cancel.

#include "documents_ui/invoicetemplateeditdialog.h"
#include "dialogbuttons.h"
#include "support/testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTest>

namespace {

using TextField = QString InvoiceTemplate::*;
using Flag = bool InvoiceTemplate::*;

// Every text the dialog edits: all texts of the record but `language` and
// `address_format`.
const QList<TextField> TextFields{
    &InvoiceTemplate::name, &InvoiceTemplate::letter_layout_id, &InvoiceTemplate::design,
    &InvoiceTemplate::salutation, &InvoiceTemplate::header_text, &InvoiceTemplate::footer_text,
    &InvoiceTemplate::begin_string, &InvoiceTemplate::end_string, &InvoiceTemplate::payment_terms_string,
    &InvoiceTemplate::invoice_number_text, &InvoiceTemplate::invoice_date_text, &InvoiceTemplate::header_description,
    &InvoiceTemplate::header_people, &InvoiceTemplate::header_quantity, &InvoiceTemplate::header_unit_price,
    &InvoiceTemplate::header_tax, &InvoiceTemplate::header_total, &InvoiceTemplate::end_subtotal,
    &InvoiceTemplate::end_total, &InvoiceTemplate::tax_explanatory_text, &InvoiceTemplate::currency_symbol,
    &InvoiceTemplate::currency_format, &InvoiceTemplate::currency_iso, &InvoiceTemplate::giro_code_iban,
    &InvoiceTemplate::giro_code_bic, &InvoiceTemplate::giro_code_recipient, &InvoiceTemplate::giro_code_purpose,
};
// Seven flags, matching the seven check boxes counted in builtWithoutRecord(). A new flag of the
// dialog belongs here, or neither the stored record nor the round trip covers it.
const QList<Flag> Flags{
    &InvoiceTemplate::print_inclusive_extra_items, &InvoiceTemplate::print_flat_fee_extra_items,
    &InvoiceTemplate::print_bundle_equal_extra_items, &InvoiceTemplate::print_bundle_equal_logis,
    &InvoiceTemplate::with_round_function, &InvoiceTemplate::giro_code_show_in_payment_text,
    &InvoiceTemplate::giro_code_show_in_address_area,
};

// A stored record: every text different, with blanks around it, every
// flag the other way from the default.
InvoiceTemplate storedInvoiceTemplate()
{
    // Starts from the defaults and moves away from them, so a field that the dialog skips shows up
    // as a difference. Every call builds equal values, which lets cancelOrCloseLeavesTheRecord()
    // use a fresh call as its reference.
    InvoiceTemplate record;
    record.id = 17;
    record.language = QStringLiteral("it");
    record.address_format = QStringLiteral("CH");
    record.is_active = false;
    record.created_at = QDateTime(QDate(2023, 5, 1), QTime(8, 0));
    record.updated_at = record.created_at;
    // The index keeps the texts apart: entry 0 becomes "  Text 0 & mehr  ", entry 26 "  Text 26 &
    // mehr  ". The search in okWritesEveryFieldBackTrimmed() counts matching fields and relies on
    // no two texts being equal.
    for (int i = 0; i < TextFields.size(); ++i)
        record.*TextFields.at(i) = QStringLiteral("  Text %1 & mehr  ").arg(i);
    // Has to follow the loop, which would otherwise overwrite it. Trimming must remove the outer
    // line breaks but keep the inner one, giving "Kopf\nzweite Zeile".
    record.header_text = QStringLiteral("\n  Kopf\nzweite Zeile \n\n"); // a multi-line text
    for (const Flag flag : Flags)
        record.*flag = !(InvoiceTemplate().*flag);
    // Both numbers differ from the defaults 2 and 0 but lie inside the ranges of the form, so they
    // must come back unchanged.
    record.unit_price_decimal_places = 3;
    record.giro_code_size = 150;
    return record;
}

// Finds a spin box by its unit, as the dialog has more than one. Searches children at every depth
// and returns the first match, or nullptr if no suffix is equal; the suffix must include its
// leading blank.
QSpinBox *spinWithSuffix(QWidget *dialog, const QString &suffix)
{
    for (QSpinBox *spin : dialog->findChildren<QSpinBox *>()) {
        if (spin->suffix() == suffix)
            return spin;
    }
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name. The tests share no members: each builds its own record and
// dialog, so their order does not matter.
class TestInvoiceTemplateEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void builtWithoutRecord();
    void okWritesEveryFieldBackTrimmed();
    void fieldsOutsideTheirRange_data();
    void fieldsOutsideTheirRange();
    void cancelOrCloseLeavesTheRecord();
};

void TestInvoiceTemplateEditDialog::builtWithoutRecord()
{
    // Without a record the form has to fall back to the defaults of InvoiceTemplate.
    InvoiceTemplateEditDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Rechnungsvorlage bearbeiten"));
    QCOMPARE(dialog.minimumSize(), QSize(700, 550));
    auto *tabs = dialog.findChild<QTabWidget *>();
    QVERIFY(tabs->documentMode());
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles, (QStringList{ "Texte", "Spaltenüberschriften", "Optionen", "QR-Code" }));
    // Spin boxes hold a line edit of their own.
    QCOMPARE(dialog.findChildren<QLineEdit *>().size() - dialog.findChildren<QSpinBox *>().size(), 22);
    // Together with the 22 single-line fields this makes 27, one for each entry of TextFields. A
    // new text in the dialog changes one of these counts and needs an entry in that list.
    QCOMPARE(dialog.findChildren<QPlainTextEdit *>().size(), 5);
    QCOMPARE(dialog.findChildren<QCheckBox *>().size(), 7);

    // The record's defaults: only the flat-fee items are printed.
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        QCOMPARE(box->isChecked(), box->text() == QStringLiteral("Pauschal-Extrapositionen drucken"));
    QCOMPARE(dialog.findChild<QComboBox *>()->currentText(), QStringLiteral("Deutsch"));
    QSpinBox *size = spinWithSuffix(&dialog, QStringLiteral(" px"));
    QVERIFY(size);
    // At size 0 the box shows a word in place of the number and its unit; suffix() still returns "
    // px", so the search above finds it.
    QCOMPARE(size->text(), QStringLiteral("Standard"));
    QLabel *hint = nullptr;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("GiroCode (EPC-QR-Code)")))
            hint = label;
    }
    // The null check comes first, and a failed QVERIFY leaves the test, so the next line can use
    // the pointer.
    QVERIFY(hint && hint->wordWrap());
    QCOMPARE(hint->property("variant").toString(), QStringLiteral("secondary"));

    // The target begins with values unlike the defaults, so each comparison below proves a write:
    // the language goes from "it" to "de", the decimals from 3 to 2, the size from 150 to 0, and
    // the name becomes empty.
    InvoiceTemplate target = storedInvoiceTemplate();
    dialog.getTemplate(nullptr); // nothing to write into
    dialog.getTemplate(&target);
    QCOMPARE(target.language, QStringLiteral("de"));
    QCOMPARE(target.name, QString());
    QCOMPARE(target.print_flat_fee_extra_items, true);
    QCOMPARE(target.unit_price_decimal_places, 2);
    QCOMPARE(target.giro_code_size, 0);

    dialog.show();
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestInvoiceTemplateEditDialog::okWritesEveryFieldBackTrimmed()
{
    InvoiceTemplate record = storedInvoiceTemplate();
    InvoiceTemplateEditDialog dialog(&record);
    // The form shows the record: each text in exactly one field.
    for (int i = 0; i < TextFields.size(); ++i) {
        // Each match adds 1. A sum of 0 means the text is not shown, 2 that it landed in two
        // fields. The comparison is with the untrimmed text, so loading must keep the blanks.
        int shown = 0;
        for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
            shown += edit->text() == record.*TextFields.at(i);
        for (QPlainTextEdit *area : dialog.findChildren<QPlainTextEdit *>())
            shown += area->toPlainText() == record.*TextFields.at(i);
        QVERIFY2(shown == 1, qPrintable(record.*TextFields.at(i)));
    }
    QCOMPARE(dialog.findChild<QComboBox *>()->currentText(), QStringLiteral("Italienisch"));

    // Queued before exec(), because exec() blocks until the dialog closes; the timer fires once
    // its event loop runs.
    QTimer::singleShot(0, &dialog, [&dialog] { press(dialog, QDialogButtonBox::Ok); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    // Taken after OK, with one second of slack. The stored stamp is from 2023, so the check below
    // fails if getTemplate() does not renew it.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // A copy, so that fields the dialog does not show carry known values and `record` stays as the
    // reference.
    InvoiceTemplate target = record;
    dialog.getTemplate(&target);
    for (const TextField field : TextFields)
        QCOMPARE(target.*field, (record.*field).trimmed());
    for (const Flag flag : Flags)
        QCOMPARE(target.*flag, record.*flag);
    QCOMPARE(target.language, QStringLiteral("it"));
    QCOMPARE(target.unit_price_decimal_places, 3);
    QCOMPARE(target.giro_code_size, 150);
    QVERIFY(target.updated_at >= before);
    // What the dialog does not show stays.
    QCOMPARE(target.id, 17);
    QCOMPARE(target.address_format, QStringLiteral("CH"));
    QCOMPARE(target.is_active, false);
    QCOMPARE(target.created_at, record.created_at);
}

void TestInvoiceTemplateEditDialog::fieldsOutsideTheirRange_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("shownLanguage");
    QTest::addColumn<QString>("storedLanguage");
    QTest::addColumn<int>("storedDecimals");
    QTest::addColumn<QString>("shownSize");
    QTest::addColumn<int>("storedSize");

    // Codes the combo box does not know fall back to German, and matching is case-sensitive: "EN"
    // is unknown while "en" is found.
    QTest::newRow("unknown language") << "es" << 2 << 0 << "Deutsch" << "de" << 2 << "Standard" << 0;
    QTest::newRow("empty language") << "" << 2 << 0 << "Deutsch" << "de" << 2 << "Standard" << 0;
    QTest::newRow("language in capitals") << "EN" << 2 << 0 << "Deutsch" << "de" << 2 << "Standard" << 0;
    // Numbers are clamped to the nearest limit, 0 to 4 for decimals and 0 to 200 for the size: 7
    // becomes 4, -5 becomes 0 and so reads "Standard". The next row tries the opposite ends, -1 to
    // 0 and 500 to 200.
    QTest::newRow("too many decimals, negative size") << "fr" << 7 << -5 << "Französisch" << "fr" << 4 << "Standard" << 0;
    QTest::newRow("size too large") << "en" << -1 << 500 << "Englisch" << "en" << 0 << "200 px" << 200;
}

void TestInvoiceTemplateEditDialog::fieldsOutsideTheirRange()
{
    InvoiceTemplate record;
    QFETCH(QString, language);
    QFETCH(int, decimals);
    QFETCH(int, size);
    record.language = language;
    record.unit_price_decimal_places = decimals;
    record.giro_code_size = size;
    record.salutation = QStringLiteral(" \n \t\n");
    InvoiceTemplateEditDialog dialog(&record);
    // QTEST compares with the column of that name in the current row.
    QTEST(dialog.findChild<QComboBox *>()->currentText(), "shownLanguage");
    QTEST(spinWithSuffix(&dialog, QStringLiteral(" px"))->text(), "shownSize");

    InvoiceTemplate target;
    dialog.getTemplate(&target);
    QTEST(target.language, "storedLanguage");
    QTEST(target.unit_price_decimal_places, "storedDecimals");
    QTEST(target.giro_code_size, "storedSize");
    QCOMPARE(target.salutation, QString()); // blanks only: empty
}

void TestInvoiceTemplateEditDialog::cancelOrCloseLeavesTheRecord()
{
    InvoiceTemplate record = storedInvoiceTemplate();
    const QDateTime stamp = record.updated_at;
    {
        InvoiceTemplateEditDialog dialog(&record);
        // Edits a text and a flag first, so that Cancel has something to discard. The dialog holds
        // a pointer to `record`, and nothing may reach it without getTemplate().
        dialog.findChild<QLineEdit *>()->setText(QStringLiteral("geändert"));
        checkBox(dialog, QStringLiteral("Rundungsfunktion aktivieren"))->toggle();
        QTimer::singleShot(0, &dialog, [&dialog] { press(dialog, QDialogButtonBox::Cancel); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
    {
        InvoiceTemplateEditDialog dialog(&record);
        // Closing the window has to count as a rejection, just like Cancel.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
    QCOMPARE(record.name, storedInvoiceTemplate().name);
    QCOMPARE(record.with_round_function, storedInvoiceTemplate().with_round_function);
    QCOMPARE(record.updated_at, stamp);
}

// The class with Q_OBJECT is declared in a .cpp, so the code moc generates for it has to be
// included here, after the declaration.
QUELMONT_TEST_MAIN(TestInvoiceTemplateEditDialog)
#include "TestInvoiceTemplateEditDialog.moc"
