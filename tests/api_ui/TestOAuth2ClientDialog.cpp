/*
 * Drives the OAuth2 client dialog through its own widgets and checks the result on three sides:
 * the table model, the message boxes caught by PromptRecorder, and the server's client list.
 * init() gives each test a fresh server with the same two clients, and cleanup() drops it after
 * the dialog, a local of the test, is gone. The tests cover searching and showing details,
 * deleting, registering, following changes made directly on the server, and running without a
 * server. The expected texts are the German ones shown to the user.
 */
#include "api_ui/oauth2clientdialog.h"
#include "support/testmain.h"

#include "api/oauth2server.h"
#include "api_ui/oauth2clienttablemodel.h"
#include "../ui/promptrecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTableView>
#include "ui/statusbadge.h"
#include <QTest>

class TestOAuth2ClientDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<OAuth2Server> m_server;

    static QPushButton *button(QWidget *dialog, const QString &text)
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    static void select(OAuth2ClientDialog &dialog, int row) { dialog.m_table->selectRow(row); }
    static int rows(const OAuth2ClientDialog &dialog) { return dialog.m_model->rowCount(); }
    // Reads from the model rather than the view, so a test can ask for the hidden roles too:
    // Qt::UserRole of column 0 holds the full client ID.
    static QVariant cell(const OAuth2ClientDialog &dialog, int row, int column, int role = Qt::DisplayRole)
    {
        return dialog.m_model->index(row, column).data(role);
    }
    // Tests look rows up by name where the order of the list isn't what they check. -1 means the
    // name isn't listed, which followsTheServer() uses to prove a removal.
    static int rowNamed(const OAuth2ClientDialog &dialog, const QString &name)
    {
        for (int row = 0; row < rows(dialog); ++row)
            if (cell(dialog, row, 0).toString() == name)
                return row;
        return -1;
    }

private slots:
    void initTestCase()
    {
        // A default-constructed QSettings, as in init(), finds its storage by these two names, so
        // they have to be set before the first test.
        QCoreApplication::setOrganizationName("Quelmont");
        QCoreApplication::setApplicationName("Quelmont");
    }
    void init()
    {
        // Cleared before the server is built: the tests count on exactly two clients, and entries
        // left under this key by an earlier run could add to them.
        QSettings().remove("oauth2/clients");
        m_server = std::make_unique<OAuth2Server>(nullptr, nullptr);
        m_server->registerClient("Zimmerplan App", {"https://a.example/cb"}, {"read"});
        m_server->registerClient("Portal Sync", {}, {"read", "write"});
    }
    void cleanup() { m_server.reset(); }

    void listSearchAndDetails()
    {
        OAuth2ClientDialog dialog(m_server.get());
        QCOMPARE(dialog.windowTitle(), QString("OAuth2-Clients verwalten"));
        QCOMPARE(rows(dialog), 2);
        // With no row selected there is nothing to delete or copy.
        QVERIFY(!dialog.m_delete->isEnabled() && !dialog.m_copyId->isEnabled() && !dialog.m_copySecret->isEnabled());

        // The search ignores case and the blanks around the text: "  PORTAL " still finds "Portal
        // Sync".
        dialog.m_search->setText("  PORTAL ");
        QCOMPARE(rows(dialog), 1);
        QCOMPARE(cell(dialog, 0, 0).toString(), QString("Portal Sync"));
        const QString id = cell(dialog, 0, 0, Qt::UserRole).toString();
        // The table shows a shortened ID of 12 + 3 + 8 = 23 characters; the tooltip and
        // Qt::UserRole keep it whole.
        QCOMPARE(cell(dialog, 0, 1).toString(), id.left(12) + "..." + id.right(8));
        QCOMPARE(cell(dialog, 0, 1, Qt::ToolTipRole).toString(), id);
        dialog.m_search->setText("write"); // scopes are not searched
        QCOMPARE(rows(dialog), 0);
        // Ten characters from the middle of the ID, in capitals, are enough to find the client.
        dialog.m_search->setText(id.mid(3, 10).toUpper());
        QCOMPARE(rows(dialog), 1);
        dialog.m_search->clear();

        dialog.m_refresh->click();
        QCOMPARE(rows(dialog), 2);

        const int row = rowNamed(dialog, "Zimmerplan App");
        select(dialog, row);
        // Selecting a client enables deleting and copying the ID, but the secret stays out of
        // reach for an existing client.
        QVERIFY(dialog.m_delete->isEnabled() && dialog.m_copyId->isEnabled() && !dialog.m_copySecret->isEnabled());
        QCOMPARE(dialog.m_detailName->text(), QString("Name: Zimmerplan App"));
        QCOMPARE(dialog.m_detailRedirects->text(), QString("Weiterleitungs-URIs:\nhttps://a.example/cb"));
        QCOMPARE(dialog.m_detailActive->text(), QString("Aktiv: Ja"));
        QCOMPARE(dialog.m_toggleActive->text(), QString("Deaktivieren"));
        QVERIFY(!dialog.m_detailSecret->isVisible());

        PromptRecorder prompts(&dialog);
        dialog.m_copyId->click();
        QCOMPARE(QApplication::clipboard()->text(), cell(dialog, row, 0, Qt::UserRole).toString());
        dialog.m_toggleActive->click();
        // Called by name because the button is disabled here and a click on it would do nothing.
        // The slot then answers with "Hinweis" instead of copying.
        QVERIFY(QMetaObject::invokeMethod(&dialog, "onCopyClientSecret"));
        QCOMPARE(prompts.titles(), QStringList({"Kopiert", "Nicht verfügbar", "Hinweis"}));
        // The toggle button only reported "Nicht verfügbar"; the client on the server is still
        // active.
        QVERIFY(m_server->clients().at(0).active);
    }

    void deleteAsksFirst()
    {
        OAuth2ClientDialog dialog(m_server.get());
        PromptRecorder prompts(&dialog);
        select(dialog, 0);
        // The first round cancels and must leave the server untouched. Cancel is also the default
        // button, so a hasty Enter deletes nothing.
        prompts.answers = {QMessageBox::Cancel};
        dialog.m_delete->click();
        QCOMPARE(m_server->clients().size(), 2);
        QCOMPARE(prompts.requests.last().defaultButton, QMessageBox::Cancel);
        prompts.answers = {QMessageBox::Yes};
        dialog.m_delete->click();
        QCOMPARE(m_server->clients().size(), 1);
        QCOMPARE(rows(dialog), 1);
        // Two questions, one for each click, and a single confirmation for the deletion that went
        // through.
        QCOMPARE(prompts.titles(), QStringList({"Client löschen", "Client löschen", "Gelöscht"}));
        QVERIFY(!dialog.m_delete->isEnabled());
        // The selected client is gone, so the details fall back to a dash and deleting is disabled
        // again.
        QCOMPARE(dialog.m_detailName->text(), QString("Name: \u2014"));
    }

    void registerShowsTheSecretOnce()
    {
        OAuth2ClientDialog dialog(m_server.get());
        PromptRecorder prompts(&dialog);
        dialog.m_newClient->click();
        QCOMPARE(dialog.m_stack->currentIndex(), 1);

        // The name is still empty, so the form is refused before anything reaches the server.
        dialog.m_create->click();
        QCOMPARE(prompts.titles(), QStringList({"Ungültige Eingabe"}));

        dialog.m_appName->setText("  Haus Kasse  ");
        // The name is fine now, so this refusal comes from the redirect URI; the count below stays
        // at 2.
        dialog.m_redirectUris->setPlainText("javascript:alert(1)");
        dialog.m_create->click();
        QCOMPARE(prompts.titles().last(), QString("Ungültige Eingabe"));
        QCOMPARE(m_server->clients().size(), 2);

        // One URI per line: blanks around it are cut and empty lines dropped, so these five lines
        // give two URIs. A scheme of an app's own, as in "myapp:/cb", is accepted.
        dialog.m_redirectUris->setPlainText("\n  https://k.example/cb  \n   \nmyapp:/cb\n");
        dialog.m_scopeRead->setChecked(false);
        dialog.m_scopeAdmin->setChecked(true);
        dialog.m_scopeWrite->setChecked(true);
        dialog.m_create->click();
        QCOMPARE(prompts.titles().last(), QString("Client angelegt"));
        QCOMPARE(m_server->clients().size(), 3);
        OAuth2Client made;
        for (const OAuth2Client &c : m_server->clients())
            if (c.name == "Haus Kasse")
                made = c;
        QCOMPARE(made.redirectUris, QStringList({"https://k.example/cb", "myapp:/cb"}));
        // Admin was ticked before write, yet write comes first: the order of the scopes doesn't
        // follow the order of the clicks.
        QCOMPARE(made.scopes, QStringList({"write", "admin"}));
        QCOMPARE(dialog.m_newClientId->text(), "Client-ID: " + made.id);
        const QString shown = dialog.m_newClientSecret->text();
        QVERIFY(shown.startsWith("Client-Geheimnis: ") && shown.endsWith("  (jetzt kopieren – wird nur einmal angezeigt!)"));
        // Taking away the fixed text around it leaves the secret itself, which has to be 32
        // characters long.
        QCOMPARE(shown.size(), QString("Client-Geheimnis:   (jetzt kopieren – wird nur einmal angezeigt!)").size() + 32);
        // The form is back at its defaults for the next client, while the ID and the secret just
        // made stay visible.
        QVERIFY(dialog.m_appName->text().isEmpty() && dialog.m_scopeRead->isChecked() && !dialog.m_scopeAdmin->isChecked());
        QCOMPARE(rows(dialog), 3);
        QCOMPARE(cell(dialog, 2, 0).toString(), QString("Haus Kasse"));

        dialog.m_cancel->click();
        QCOMPARE(dialog.m_stack->currentIndex(), 0);
        // Leaving the page wipes the secret, so coming back can't show it a second time.
        QCOMPARE(dialog.m_newClientSecret->text(), QString("Client-Geheimnis: (erscheint nach dem Anlegen)"));

        dialog.m_close->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Clients registered and removed past the window (the REST API, say)
    // come and go as rows; the others keep their rows, badges and
    // selection, and the list is never reset.
    void followsTheServer()
    {
        OAuth2ClientDialog dialog(m_server.get());
        select(dialog, rowNamed(dialog, "Portal Sync"));
        // A persistent index moves along with its row and turns invalid when the model is reset or
        // the row removed, so it tells whether this very row survived.
        const QPersistentModelIndex portal(dialog.m_model->index(rowNamed(dialog, "Portal Sync"), 0));
        QSignalSpy resets(dialog.m_model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(dialog.m_model, &QAbstractItemModel::dataChanged);

        QString thirdId;
        // Registered on the server itself, without the dialog's form, and with no refresh click
        // before the row is expected.
        QVERIFY(m_server->registerClient("Dritte", {}, {"read"}, &thirdId));
        QCOMPARE(rows(dialog), 3);
        const int third = rowNamed(dialog, "Dritte");
        QCOMPARE(cell(dialog, third, 0, Qt::UserRole).toString(), thirdId);
        // The cast gives null if the new row's cell holds no badge, so this also proves that late
        // rows get their widget.
        auto *badge = qobject_cast<StatusBadge *>(
            dialog.m_table->indexWidget(dialog.m_model->index(third, OAuth2ClientTableModel::ActiveColumn)));
        QVERIFY(badge);
        QCOMPARE(badge->text(), QString("Aktiv"));

        const int removedRow = rowNamed(dialog, "Zimmerplan App");
        QVERIFY(m_server->removeClient(cell(dialog, removedRow, 0, Qt::UserRole).toString()));
        QCOMPARE(rows(dialog), 2);
        QCOMPARE(rowNamed(dialog, "Zimmerplan App"), -1);
        QVERIFY(portal.isValid());
        QCOMPARE(portal.data().toString(), QString("Portal Sync"));
        QCOMPARE(dialog.selectedClientId(), cell(dialog, portal.row(), 0, Qt::UserRole).toString());
        QCOMPARE(dialog.m_detailName->text(), QString("Name: Portal Sync"));
        // Inserting and removing rows must be enough: a reset would lose selection and badges, and
        // dataChanged would touch rows that didn't change.
        QVERIFY(resets.isEmpty());
        QVERIFY(changed.isEmpty());
    }

    void withoutServer()
    {
        // A null server is allowed: the list is empty, the form still opens, and creating a client
        // ends in an error message instead of a crash.
        OAuth2ClientDialog dialog(nullptr);
        PromptRecorder prompts(&dialog);
        QCOMPARE(rows(dialog), 0);
        dialog.m_newClient->click();
        dialog.m_appName->setText("X");
        dialog.m_create->click();
        QCOMPARE(prompts.titles(), QStringList({"Fehler"}));
        QCOMPARE(prompts.lastText(), QString("Der Client konnte nicht registriert werden."));
    }
};

QUELMONT_TEST_MAIN(TestOAuth2ClientDialog)
#include "TestOAuth2ClientDialog.moc"
