/*
 * Checks that prompts can be answered by functions attached to a window instead of by a person at
 * a box. Each test attaches PromptAnswers to a window, sets the functions it needs and then asks
 * through MessagePrompt or DialogPrompts with some widget as parent. The search starts at that
 * widget and climbs its parents to the nearest answers that have a function for this kind of
 * prompt. If none is found, a real modal box opens and blocks, so its closing must be queued
 * beforehand. The functions write into local variables, which shows who was asked and by whom.
 */
#include "support/testmain.h"
#include "ui/dialogprompts.h"
#include "ui/messageprompt.h"
#include "ui/promptanswers.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

// Answers belong to the window they are attached to: prompts from that
// window and from the dialogs it opens find them, every other window
// shows the real boxes.
class TestPromptAnswers : public QObject
{
    Q_OBJECT

private slots:
    void answersReachOnlyTheirWindowAndItsDialogs();
    void nearestAnswersOfTheKindAnswer();
    void everyPromptTakesItsOwnAnswer();
    void answersEndWithTheirWindow();
};

// The dialog is a window of its own, yet its parent is the first window, so the search passes from
// inDialog through the dialog up to the answers.
void TestPromptAnswers::answersReachOnlyTheirWindowAndItsDialogs()
{
    QWidget first;
    QWidget other;
    auto *field = new QLineEdit(&first);
    auto *dialog = new QDialog(&first);
    auto *inDialog = new QLineEdit(dialog);
    PromptAnswers *answers = PromptAnswers::attach(&first);
    QCOMPARE(PromptAnswers::attach(&first), answers); // one per window
    QStringList asked;
    answers->message = [&asked](const MessagePrompt::Request &request) {
        asked << request.title;
        return QMessageBox::Yes;
    };

    QCOMPARE(PromptAnswers::find(&first), answers);
    QCOMPARE(PromptAnswers::find(field), answers);
    QCOMPARE(PromptAnswers::find(inDialog), answers);
    // A window without answers and a null widget both give null, not an error.
    QCOMPARE(PromptAnswers::find(&other), nullptr);
    QCOMPARE(PromptAnswers::find(nullptr), nullptr);

    QCOMPARE(MessagePrompt::question(inDialog, QStringLiteral("Aus dem Dialog"), QStringLiteral("?")),
             QMessageBox::Yes);
    QCOMPARE(asked, QStringList{QStringLiteral("Aus dem Dialog")});

    // The other window's box is a real one; closed here as a person would.
    QString shown;
    // Queued before the box is opened, because information() does not return until the box closes.
    // The timer fires inside the box's own event loop.
    QTimer::singleShot(0, this, [&shown] {
        // Should no box be open, shown stays empty and the comparison below fails.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            // Ends the modal loop; without it the test would wait for a click.
            box->reject();
        }
    });
    MessagePrompt::information(&other, QStringLiteral("Anderes Fenster"), QStringLiteral("Echt"));
    QCOMPARE(shown, QStringLiteral("Echt"));
    // Still the one question from the dialog: the first window's answers heard nothing of this
    // box.
    QCOMPARE(asked.size(), 1);
}

// The search goes by kind. Answers on the dialog hide those of the window only for the functions
// they set themselves.
void TestPromptAnswers::nearestAnswersOfTheKindAnswer()
{
    QWidget window;
    auto *dialog = new QDialog(&window);
    QString answeredBy;
    PromptAnswers::attach(&window)->message = [&answeredBy](const MessagePrompt::Request &) {
        answeredBy = QStringLiteral("window");
        return QMessageBox::Ok;
    };
    // attach() returns the object already there, so this adds a second function beside the message
    // one.
    PromptAnswers::attach(&window)->saveFile = [](QWidget *, const QString &, const QString &, const QString &) {
        return QStringLiteral("/window.pdf");
    };
    // The dialog answers its own file questions; its boxes go on up.
    PromptAnswers::attach(dialog)->saveFile = [](QWidget *, const QString &, const QString &, const QString &) {
        return QStringLiteral("/dialog.pdf");
    };
    // find() stops at the nearest object whatever it can answer, so it gives the dialog's, which
    // has no message function. The warning below has to climb further by itself.
    QCOMPARE(PromptAnswers::find(dialog), PromptAnswers::attach(dialog));
    QCOMPARE(DialogPrompts::askSaveFile(dialog, {}, {}, {}), QStringLiteral("/dialog.pdf"));
    QCOMPARE(DialogPrompts::askSaveFile(&window, {}, {}, {}), QStringLiteral("/window.pdf"));
    MessagePrompt::warning(dialog, QStringLiteral("Warnung"), QStringLiteral("Text"));
    QCOMPARE(answeredBy, QStringLiteral("window"));
}

// Most answers build their result from the request, so each check also shows that the caller's
// values reached the right function.
void TestPromptAnswers::everyPromptTakesItsOwnAnswer()
{
    QWidget window;
    // The asker sits two levels below the window: line edit, dialog, window.
    auto *asker = new QLineEdit(new QDialog(&window));
    PromptAnswers *answers = PromptAnswers::attach(&window);
    QList<QWidget *> parents;
    answers->message = [](const MessagePrompt::Request &) { return QMessageBox::Retry; };
    // The index of the last choice: with A, B and C that is 3 - 1 = 2.
    answers->choice = [](const MessagePrompt::Request &request) { return int(request.choices.size()) - 1; };
    answers->saveFileName = [](const MessagePrompt::FileRequest &request) {
        return QStringLiteral("name:") + request.proposedName;
    };
    // The number goes back through the pointer and the return value says it was accepted. With a
    // maximum of 12, chosen turns from 0 to 12.
    answers->number = [](const MessagePrompt::NumberRequest &request, int *result) {
        *result = request.maximum;
        return true;
    };
    // Notes the parent it was given; the print answer does the same, so the list ends with two
    // entries.
    answers->saveFile = [&parents](QWidget *parent, const QString &, const QString &start, const QString &) {
        parents << parent;
        return QStringLiteral("save:") + start;
    };
    answers->openFile = [](QWidget *, const QString &, const QString &start, const QString &) {
        return QStringLiteral("open:") + start;
    };
    answers->folder = [](QWidget *, const QString &, const QString &start) { return QStringLiteral("folder:") + start; };
    answers->print = [&parents](QPrinter &, QWidget *parent) {
        parents << parent;
        return true;
    };

    MessagePrompt::Request box;
    box.parent = asker;
    QCOMPARE(MessagePrompt::show(box), QMessageBox::Retry);
    box.choices = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QCOMPARE(MessagePrompt::choose(box), 2);
    QCOMPARE(MessagePrompt::saveFileName(asker, {}, QStringLiteral("a.csv"), {}), QStringLiteral("name:a.csv"));
    MessagePrompt::NumberRequest number;
    number.parent = asker;
    number.maximum = 12;
    int chosen = 0;
    QVERIFY(MessagePrompt::askNumber(number, &chosen));
    QCOMPARE(chosen, 12);
    QCOMPARE(DialogPrompts::askSaveFile(asker, {}, QStringLiteral("b.pdf"), {}), QStringLiteral("save:b.pdf"));
    QCOMPARE(DialogPrompts::askOpenFile(asker, {}, QStringLiteral("c.json"), {}), QStringLiteral("open:c.json"));
    QCOMPARE(DialogPrompts::askExistingFolder(asker, {}, QStringLiteral("/d")), QStringLiteral("folder:/d"));
    QPrinter printer;
    QVERIFY(DialogPrompts::askPrint(printer, asker));
    // The answer is told who asked, not the window that holds it.
    QCOMPARE(parents, (QList<QWidget *>{asker, asker}));
}

void TestPromptAnswers::answersEndWithTheirWindow()
{
    auto window = std::make_unique<QWidget>();
    // QPointer turns null once the object is deleted, so it shows whether the answers went with
    // their window.
    QPointer<PromptAnswers> answers = PromptAnswers::attach(window.get());
    answers->message = [](const MessagePrompt::Request &) { return QMessageBox::Ok; };
    window.reset();
    QVERIFY(!answers);
    // An answer may close its own window while it answers.
    window = std::make_unique<QWidget>();
    QWidget *closing = window.get();
    PromptAnswers::attach(closing)->message = [&window](const MessagePrompt::Request &) {
        // This also deletes the answers that hold the running function, so nothing captured is
        // used after it; only a constant is returned.
        window.reset();
        return QMessageBox::No;
    };
    // The result must still arrive although the parent is gone by the time the call returns. The
    // pointer closing dangles from here on and is not used again.
    QCOMPARE(MessagePrompt::question(closing, QStringLiteral("Schließen?"), {}), QMessageBox::No);
    QVERIFY(!window);
}

QUELMONT_TEST_MAIN(TestPromptAnswers)
#include "TestPromptAnswers.moc"
