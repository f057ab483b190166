#include "api_ui/oauth2clientdialog.h"

#include "api/oauth2server.h"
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
#include <QTableWidget>
#include <QtTest>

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

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Quelmont");
        QCoreApplication::setApplicationName("Quelmont");
    }
    void init()
    {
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
        QCOMPARE(dialog.m_table->rowCount(), 2);
        QVERIFY(!dialog.m_delete->isEnabled() && !dialog.m_copyId->isEnabled() && !dialog.m_copySecret->isEnabled());

        dialog.m_search->setText("  PORTAL ");
        QCOMPARE(dialog.m_table->rowCount(), 1);
        QCOMPARE(dialog.m_table->item(0, 0)->text(), QString("Portal Sync"));
        const QString id = dialog.m_table->item(0, 0)->data(Qt::UserRole).toString();
        QCOMPARE(dialog.m_table->item(0, 1)->text(), id.left(12) + "..." + id.right(8));
        QCOMPARE(dialog.m_table->item(0, 1)->toolTip(), id);
        dialog.m_search->setText("write"); // scopes are not searched
        QCOMPARE(dialog.m_table->rowCount(), 0);
        dialog.m_search->setText(id.mid(3, 10).toUpper());
        QCOMPARE(dialog.m_table->rowCount(), 1);
        dialog.m_search->clear();

        m_server->registerClient("Dritte", {}, {});
        QCOMPARE(dialog.m_table->rowCount(), 2);
        dialog.m_refresh->click();
        QCOMPARE(dialog.m_table->rowCount(), 3);

        int row = 0;
        while (dialog.m_table->item(row, 0)->text() != "Zimmerplan App")
            ++row;
        select(dialog, row);
        QVERIFY(dialog.m_delete->isEnabled() && dialog.m_copyId->isEnabled() && !dialog.m_copySecret->isEnabled());
        QCOMPARE(dialog.m_detailName->text(), QString("Name: Zimmerplan App"));
        QCOMPARE(dialog.m_detailRedirects->text(), QString("Weiterleitungs-URIs:\nhttps://a.example/cb"));
        QCOMPARE(dialog.m_detailActive->text(), QString("Aktiv: Ja"));
        QCOMPARE(dialog.m_toggleActive->text(), QString("Deaktivieren"));
        QVERIFY(!dialog.m_detailSecret->isVisible());

        PromptRecorder prompts;
        dialog.m_copyId->click();
        QCOMPARE(QApplication::clipboard()->text(), dialog.m_table->item(row, 0)->data(Qt::UserRole).toString());
        dialog.m_toggleActive->click();
        QVERIFY(QMetaObject::invokeMethod(&dialog, "onCopyClientSecret"));
        QCOMPARE(prompts.titles(), QStringList({"Kopiert", "Nicht verfügbar", "Hinweis"}));
        QVERIFY(m_server->clients().at(0).active);
    }

    void deleteAsksFirst()
    {
        OAuth2ClientDialog dialog(m_server.get());
        PromptRecorder prompts;
        select(dialog, 0);
        prompts.answers = {QMessageBox::Cancel};
        dialog.m_delete->click();
        QCOMPARE(m_server->clients().size(), 2);
        QCOMPARE(prompts.requests.last().defaultButton, QMessageBox::Cancel);
        prompts.answers = {QMessageBox::Yes};
        dialog.m_delete->click();
        QCOMPARE(m_server->clients().size(), 1);
        QCOMPARE(dialog.m_table->rowCount(), 1);
        QCOMPARE(prompts.titles(), QStringList({"Client löschen", "Client löschen", "Gelöscht"}));
        QVERIFY(!dialog.m_delete->isEnabled());
        QCOMPARE(dialog.m_detailName->text(), QString("Name: \u2014"));
    }

    void registerShowsTheSecretOnce()
    {
        OAuth2ClientDialog dialog(m_server.get());
        PromptRecorder prompts;
        dialog.m_newClient->click();
        QCOMPARE(dialog.m_stack->currentIndex(), 1);

        dialog.m_create->click();
        QCOMPARE(prompts.titles(), QStringList({"Ungültige Eingabe"}));

        dialog.m_appName->setText("  Haus Kasse  ");
        dialog.m_redirectUris->setPlainText("javascript:alert(1)");
        dialog.m_create->click();
        QCOMPARE(prompts.titles().last(), QString("Ungültige Eingabe"));
        QCOMPARE(m_server->clients().size(), 2);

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
        QCOMPARE(made.scopes, QStringList({"write", "admin"}));
        QCOMPARE(dialog.m_newClientId->text(), "Client-ID: " + made.id);
        const QString shown = dialog.m_newClientSecret->text();
        QVERIFY(shown.startsWith("Client-Geheimnis: ") && shown.endsWith("  (jetzt kopieren – wird nur einmal angezeigt!)"));
        QCOMPARE(shown.size(), QString("Client-Geheimnis:   (jetzt kopieren – wird nur einmal angezeigt!)").size() + 32);
        QVERIFY(dialog.m_appName->text().isEmpty() && dialog.m_scopeRead->isChecked() && !dialog.m_scopeAdmin->isChecked());
        QCOMPARE(dialog.m_table->rowCount(), 2); // not reloaded yet

        dialog.m_cancel->click();
        QCOMPARE(dialog.m_stack->currentIndex(), 0);
        QCOMPARE(dialog.m_newClientSecret->text(), QString("Client-Geheimnis: (erscheint nach dem Anlegen)"));

        dialog.m_close->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void withoutServer()
    {
        OAuth2ClientDialog dialog(nullptr);
        PromptRecorder prompts;
        QCOMPARE(dialog.m_table->rowCount(), 0);
        dialog.m_newClient->click();
        dialog.m_appName->setText("X");
        dialog.m_create->click();
        QCOMPARE(prompts.titles(), QStringList({"Fehler"}));
        QCOMPARE(prompts.lastText(), QString("Der Client konnte nicht registriert werden."));
    }
};

QTEST_MAIN(TestOAuth2ClientDialog)
#include "TestOAuth2ClientDialog.moc"
