// The e-mail template editor: the record in and out of the form, the
// placeholder list and putting a token into the text, Save and Cancel.

#include "documents_ui/emailtemplateeditdialog.h"
#include "dialogbuttons.h"
#include "support/testmain.h"
#include "ui/thememanager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTest>

namespace {

// Differs from the form's defaults in type, language and the flags, so a field that is not loaded
// or not written back shows up in a compare. Name, subject and body carry outer blanks or blank
// lines for the trimming test.
EmailTemplate storedEmailTemplate()
{
    EmailTemplate record;
    record.id = 9;
    record.name = QStringLiteral("  Rechnung Standard ");
    record.type = QStringLiteral("payment_reminder");
    record.subject = QStringLiteral(" Ihre Rechnung [INVOICE_NUMBER] ");
    record.body = QStringLiteral("\n\n  Hallo [GUEST_FIRST_NAME],\n\nanbei die Rechnung.\n\n");
    record.language = QStringLiteral("fr");
    record.is_html = true;
    record.is_default = true;
    record.is_active = false;
    // A fixed past time: a time stamp written by the dialog could not match it by chance.
    record.created_at = QDateTime(QDate(2024, 1, 2), QTime(3, 4));
    record.updated_at = record.created_at;
    return record;
}

// Found by position, not by name. findChildren follows the order of the object tree, so a combo
// box created ahead of these two would shift both helpers.
QComboBox *typeCombo(QWidget *dialog)
{
    return dialog->findChildren<QComboBox *>().at(0);
}

QComboBox *languageCombo(QWidget *dialog)
{
    return dialog->findChildren<QComboBox *>().at(1);
}

// Matches the visible text exactly. The callers hand the result straight to mouseClick, so a
// renamed button has to be renamed here too.
QPushButton *insertButton(QWidget *dialog)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Einfügen"))
            return button;
    }
    return nullptr;
}

// Looks the token up in the item's UserRole data, because the shown text holds a label as well as
// the token.
QListWidgetItem *itemFor(QListWidget *list, const QString &token)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == token)
            return list->item(i);
    }
    return nullptr;
}

// The subject field is the line edit with the subject's hint.
QLineEdit *subjectEdit(QWidget *dialog)
{
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        if (edit->placeholderText().startsWith(QStringLiteral("z.B. Ihre Buchungsbestätigung")))
            return edit;
    }
    return nullptr;
}

} // namespace

class TestEmailTemplateEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void title_data();
    void title();
    void layoutAndDefaults();
    void placeholderListInDisplayOrder();
    void saveWritesTheFormBackTrimmed();
    void storedTypeAndLanguage_data();
    void storedTypeAndLanguage();
    void tokenGoesToTheBodyCursor();
    void tokenIntoSubjectOnlyWhileItHasFocus();
    void keyboardSelectionDescribesOnly();
    void cancelOrCloseLeavesTheRecord();
    void darkThemeSheetAppliedAgain();
};

// The title depends on the id, not on whether a record was passed: a record with id 0 still counts
// as new, one with id 4 is being edited.
void TestEmailTemplateEditDialog::title_data()
{
    QTest::addColumn<bool>("withRecord");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("no record") << false << 0 << "Neue E-Mail-Vorlage";
    QTest::newRow("being added") << true << 0 << "Neue E-Mail-Vorlage";
    QTest::newRow("stored") << true << 4 << "E-Mail-Vorlage bearbeiten";
}

void TestEmailTemplateEditDialog::title()
{
    QFETCH(bool, withRecord);
    QFETCH(int, id);
    EmailTemplate record;
    record.id = id;
    EmailTemplateEditDialog dialog(withRecord ? &record : nullptr);
    // QTEST compares with the "title" column of the current data row.
    QTEST(dialog.windowTitle(), "title");
    QCOMPARE(dialog.size(), QSize(900, 650));
}

void TestEmailTemplateEditDialog::layoutAndDefaults()
{
    EmailTemplateEditDialog dialog(nullptr);
    QCOMPARE(dialog.findChild<QGroupBox *>()->title(), QStringLiteral("Grundeinstellungen"));
    // Texts and keys are collected in one pass, so entry i of both lists belongs to the same row.
    // The text is what the user sees, the key is what goes into the record.
    QStringList types;
    QStringList keys;
    for (int i = 0; i < typeCombo(&dialog)->count(); ++i) {
        types << typeCombo(&dialog)->itemText(i);
        keys << typeCombo(&dialog)->itemData(i).toString();
    }
    QCOMPARE(types, (QStringList{ "Buchungsbestätigung", "Rechnung", "Zahlungserinnerung / Mahnung", "Angebot",
                                  "Stornierung", "Benutzerdefiniert" }));
    QCOMPARE(keys, (QStringList{ "booking_confirmation", "invoice", "payment_reminder", "offer", "cancellation", "custom" }));
    QCOMPARE(languageCombo(&dialog)->currentText(), QStringLiteral("Deutsch"));
    // Gathering the texts of the ticked boxes checks two things in one compare: "Aktiv" is on and
    // the other boxes are off.
    QStringList checked;
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
        if (box->isChecked())
            checked << box->text();
    }
    QCOMPARE(checked, QStringList{ "Aktiv" });
    auto *splitter = dialog.findChild<QSplitter *>();
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QCOMPARE(dialog.findChild<QListWidget *>()->maximumWidth(), 280);
    QCOMPARE(dialog.findChild<QPlainTextEdit *>()->placeholderText(),
             QStringLiteral("Hallo [GUEST_FIRST_NAME],\n\nvielen Dank für Ihre Buchung..."));

    // Einfügen without a chosen token does nothing.
    dialog.show();
    QTest::mouseClick(insertButton(&dialog), Qt::LeftButton);
    QCOMPARE(dialog.findChild<QPlainTextEdit *>()->toPlainText(), QString());

    // The target starts as "offer", so "booking_confirmation" can only come from the form. With a
    // null record the first type and German are what the form writes.
    EmailTemplate target;
    target.type = QStringLiteral("offer");
    dialog.getTemplate(&target);
    QCOMPARE(target.type, QStringLiteral("booking_confirmation"));
    QCOMPARE(target.language, QStringLiteral("de"));
    QVERIFY(target.is_active);
}

void TestEmailTemplateEditDialog::placeholderListInDisplayOrder()
{
    EmailTemplateEditDialog dialog(nullptr);
    auto *list = dialog.findChild<QListWidget *>();
    // The expected rows in the order shown, which differs from the vocabulary's own:
    // [PROPERTY_NAME] comes first there but stands in row 18 here. A new placeholder has to be
    // entered here at its display position.
    const QStringList tokens{ "[SENDER_EMAIL]",  "[SENDER_NAME]",     "[SENDER_PHONE]",   "[CURRENT_DATE]",
                              "[TOTAL_NIGHTS]",  "[BOOKING_ID]",      "[BOOKING_DATES]",  "[CHECK_IN]",
                              "[CHECK_OUT]",     "[DUE_DATE]",        "[GUEST_EMAIL]",    "[GUEST_LAST_NAME]",
                              "[GUEST_PHONE]",   "[GUEST_NAME]",      "[GUEST_FIRST_NAME]", "[TOTAL_AMOUNT]",
                              "[INVOICE_DATE]",  "[INVOICE_NUMBER]",  "[PROPERTY_NAME]",  "[PAYMENT_STATUS]",
                              "[ROOM_NAME]",     "[ROOM_TYPE]" };
    // Comes before the loop because a failed QCOMPARE leaves the function, which keeps
    // tokens.at(i) within the list.
    QCOMPARE(list->count(), tokens.size());
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(list->item(i)->data(Qt::UserRole).toString(), tokens.at(i));
    QCOMPARE(list->item(0)->text(), QStringLiteral("Absender - E-Mail  [SENDER_EMAIL]"));
    QCOMPARE(list->item(18)->text(), QStringLiteral("Unterkunft  [PROPERTY_NAME]"));
    QCOMPARE(list->item(4)->toolTip(), QStringLiteral("Doppelklick zum Einfügen: [TOTAL_NIGHTS]"));
    QCOMPARE(EmailTemplateEditDialog::placeholderVocabulary().first(),
             qMakePair(QStringLiteral("Unterkunft"), QStringLiteral("[PROPERTY_NAME]")));
}

void TestEmailTemplateEditDialog::saveWritesTheFormBackTrimmed()
{
    EmailTemplate record = storedEmailTemplate();
    EmailTemplateEditDialog dialog(&record);
    QCOMPARE(typeCombo(&dialog)->currentText(), QStringLiteral("Zahlungserinnerung / Mahnung"));
    QCOMPARE(languageCombo(&dialog)->currentText(), QStringLiteral("Französisch"));
    // The form takes the body over with its outer blank lines; the trimmed text shows up in what
    // getTemplate writes.
    QCOMPARE(dialog.findChild<QPlainTextEdit *>()->toPlainText(), record.body);

    // exec() blocks, so the click is queued first and runs once the dialog's own event loop has
    // started. Naming the dialog as context drops the call if the dialog is gone by then.
    QTimer::singleShot(0, &dialog, [&dialog] { press(dialog, QDialogButtonBox::Save); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // Starts from a copy of the record, so that the checks on id and time stamps below show
    // getTemplate leaving them as they were.
    EmailTemplate target = record;
    dialog.getTemplate(&target);
    QCOMPARE(target.name, QStringLiteral("Rechnung Standard"));
    QCOMPARE(target.subject, QStringLiteral("Ihre Rechnung [INVOICE_NUMBER]"));
    // Blank lines around the body go, the ones inside stay.
    QCOMPARE(target.body, QStringLiteral("Hallo [GUEST_FIRST_NAME],\n\nanbei die Rechnung."));
    QCOMPARE(target.type, QStringLiteral("payment_reminder"));
    QCOMPARE(target.language, QStringLiteral("fr"));
    QVERIFY(target.is_html && target.is_default && !target.is_active);
    // No time stamps: the model sets them.
    QCOMPARE(target.id, 9);
    QCOMPARE(target.created_at, record.created_at);
    QCOMPARE(target.updated_at, record.updated_at);
    // There is no result to compare; the call passes by returning without a crash.
    dialog.getTemplate(nullptr);
}

// Type and language fall back differently. An unknown type becomes the first entry,
// booking_confirmation, while an unknown or empty language leaves the combo at index -1 and is
// written as an empty string. A type stored as its shown text, "Rechnung", is turned into its key
// "invoice".
void TestEmailTemplateEditDialog::storedTypeAndLanguage_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<QString>("storedLanguage");
    QTest::addColumn<int>("languageIndex");
    QTest::newRow("shown text as type") << "Rechnung" << "en" << "invoice" << "en" << 1;
    QTest::newRow("unknown type") << "quatsch" << "it" << "booking_confirmation" << "it" << 3;
    QTest::newRow("unknown language") << "offer" << "es" << "offer" << "" << -1;
    QTest::newRow("empty language") << "custom" << "" << "custom" << "" << -1;
    // The lookup minds the case: "INVOICE" is neither a key nor a shown text and falls back to the
    // first type, and "DE" selects no language.
    QTest::newRow("key in capitals") << "INVOICE" << "DE" << "booking_confirmation" << "" << -1;
}

void TestEmailTemplateEditDialog::storedTypeAndLanguage()
{
    QFETCH(QString, type);
    QFETCH(QString, language);
    EmailTemplate record;
    record.id = 3;
    record.type = type;
    record.language = language;
    EmailTemplateEditDialog dialog(&record);
    QTEST(languageCombo(&dialog)->currentIndex(), "languageIndex");
    // A fresh target, not the record itself, so both values compared below were written by
    // getTemplate.
    EmailTemplate target;
    dialog.getTemplate(&target);
    QTEST(target.type, "storedType");
    QTEST(target.language, "storedLanguage");
}

void TestEmailTemplateEditDialog::tokenGoesToTheBodyCursor()
{
    EmailTemplate record = storedEmailTemplate();
    record.body = QStringLiteral("Hallo ,\nwillkommen");
    EmailTemplateEditDialog dialog(&record);
    dialog.show();
    // A widget has keyboard focus only in the active window, so without this wait the hasFocus()
    // check further down could fail.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *body = dialog.findChild<QPlainTextEdit *>();
    QTextCursor cursor = body->textCursor();
    // Position 6 lies behind "Hallo " and before the comma, which is where the token has to
    // appear.
    cursor.setPosition(6);
    body->setTextCursor(cursor);

    auto *list = dialog.findChild<QListWidget *>();
    QListWidgetItem *item = itemFor(list, QStringLiteral("[GUEST_FIRST_NAME]"));
    QCOMPARE(item->text(), QStringLiteral("Gast - Vorname  [GUEST_FIRST_NAME]"));
    // Scrolling comes before the rectangle is taken: the mouse events go to viewport coordinates
    // and would miss an item lying outside the visible part.
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QVERIFY(list->viewport()->rect().contains(at));
    // A double click is a click and then the second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // The token is expected once in the body, so the single click sent before must not insert it
    // as well.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(body->toPlainText(), QStringLiteral("Hallo [GUEST_FIRST_NAME],\nwillkommen"));
    QVERIFY(body->hasFocus());

    // A selection in the body is replaced.
    cursor = body->textCursor();
    // The first call moves cursor and anchor to 0, the second moves the cursor alone to 5. That
    // selects "Hallo" and leaves the blank behind it, which is why one blank stands between the
    // two tokens in the result.
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    body->setTextCursor(cursor);
    dialog.insertPlaceholder(QStringLiteral("[SENDER_NAME]"));
    QCOMPARE(body->toPlainText(), QStringLiteral("[SENDER_NAME] [GUEST_FIRST_NAME],\nwillkommen"));
}

void TestEmailTemplateEditDialog::tokenIntoSubjectOnlyWhileItHasFocus()
{
    EmailTemplate record;
    record.subject = QStringLiteral("Buchung ");
    EmailTemplateEditDialog dialog(&record);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit *subject = subjectEdit(&dialog);
    subject->setFocus();
    // The token goes in at the cursor, so the cursor is put behind the trailing blank and does not
    // depend on what setFocus does to it.
    subject->setCursorPosition(subject->text().size());
    QVERIFY(subject->hasFocus());
    dialog.insertPlaceholder(QStringLiteral("[BOOKING_ID]"));
    QCOMPARE(subject->text(), QStringLiteral("Buchung [BOOKING_ID]"));

    // Choosing with the mouse takes the focus from the subject: the body gets it.
    auto *list = dialog.findChild<QListWidget *>();
    // Picks the item without a click and then gives the focus back to the subject, so that it is
    // the click on the button that takes it away.
    list->setCurrentItem(itemFor(list, QStringLiteral("[PROPERTY_NAME]")));
    subject->setFocus();
    QTest::mouseClick(insertButton(&dialog), Qt::LeftButton);
    QCOMPARE(subject->text(), QStringLiteral("Buchung [BOOKING_ID]"));
    QCOMPARE(dialog.findChild<QPlainTextEdit *>()->toPlainText(), QStringLiteral("[PROPERTY_NAME]"));
}

void TestEmailTemplateEditDialog::keyboardSelectionDescribesOnly()
{
    EmailTemplateEditDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *list = dialog.findChild<QListWidget *>();
    QLabel *description = nullptr;
    // The description has no object name and is recognised by its exact style sheet. A change to
    // that sheet in the dialog has to be repeated here, or the check below the loop fails.
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->styleSheet() == QStringLiteral("QLabel { color: #666; font-size: 11px; }"))
            description = label;
    }
    QVERIFY(description && description->text().isEmpty());
    list->setFocus();
    // Starting in row 0 makes the Down key land in row 1, whose token is [SENDER_NAME].
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(description->text(),
             QStringLiteral("Platzhalter: [SENDER_NAME]\nWird beim Versand durch den entsprechenden Wert ersetzt."));
    QCOMPARE(dialog.findChild<QPlainTextEdit *>()->toPlainText(), QString());
}

void TestEmailTemplateEditDialog::cancelOrCloseLeavesTheRecord()
{
    const EmailTemplate original = storedEmailTemplate();
    EmailTemplate record = original;
    {
        EmailTemplateEditDialog dialog(&record);
        // Edits the form so that Cancel has something to discard; the record behind the dialog's
        // pointer has to stay as it was.
        dialog.findChild<QLineEdit *>()->setText(QStringLiteral("anders"));
        QTimer::singleShot(0, &dialog, [&dialog] { press(dialog, QDialogButtonBox::Cancel); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
    {
        EmailTemplateEditDialog dialog(&record);
        // Closing the window ends exec() with the same result as Cancel.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
    QCOMPARE(record.name, original.name);
    QCOMPARE(record.body, original.body);
}

void TestEmailTemplateEditDialog::darkThemeSheetAppliedAgain()
{
    ThemeManager *theme = ThemeManager::instance();
    // The sheet is emptied after setTheme, so whatever the application has afterwards was set by
    // constructing the dialog. With the light theme it has to stay empty.
    theme->setTheme(ThemeManager::Light);
    qApp->setStyleSheet(QString());
    { EmailTemplateEditDialog dialog(nullptr); }
    QCOMPARE(qApp->styleSheet(), QString());

    // Theme and application sheet are shared by the whole process, and this slot leaves the dark
    // theme on. A slot added behind it would start from there.
    theme->setTheme(ThemeManager::Dark);
    qApp->setStyleSheet(QString());
    { EmailTemplateEditDialog dialog(nullptr); }
    QCOMPARE(qApp->styleSheet(), theme->styleSheet());
    // Without this check two empty sheets would satisfy the compare above.
    QVERIFY(!qApp->styleSheet().isEmpty());
}

// The class with Q_OBJECT is defined in a source file, so the moc output is included below, after
// the full class definition.
QUELMONT_TEST_MAIN(TestEmailTemplateEditDialog)
#include "TestEmailTemplateEditDialog.moc"
