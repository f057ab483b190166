/*
 * Declares a dialog that pairs a searchable table of OAuth2 clients, backed by
 * OAuth2ClientTableModel, with a details group and a form for registering a new client. The list
 * and the form are built as separate pages, and a stacked widget is held to switch between them.
 * The types are only forward-declared, since the header needs no more than pointers to them; a
 * source file that uses a member has to include the full header itself.
 */
#pragma once

#include <QDialog>

class OAuth2ClientTableModel;
class OAuth2Server;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

// Lists, searches, registers and deletes the clients of an OAuth2 server
// it does not own. A new client's secret is shown once, right after creation.
// The list follows the server: clients registered or removed elsewhere show.
class OAuth2ClientDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OAuth2ClientDialog(OAuth2Server *server, QWidget *parent = nullptr);

private slots:
    void onAddClient();
    void onDeleteClient();
    void onCopyClientId();
    void onCopyClientSecret();
    void onToggleActive();
    void onRefreshList();
    void onItemSelectionChanged();
    void onRowDoubleClicked(int row, int column);
    void onSearchTextChanged(const QString &text);

private:
    // Gives the test class access to the private slots and widgets, so renaming one of them can
    // break the tests as well.
    friend class TestOAuth2ClientDialog;

    void setupUi();
    QWidget *buildListPage();
    QWidget *buildRegisterPage();
    void loadClients();
    void placeBadges(int first, int last);
    int selectedRow() const;
    QString selectedClientId() const;
    void showClientDetails(int row);
    void createClient();
    void resetRegisterForm();
    void resetCredentials();
    void showListPage();

    // A plain pointer that does not turn null when the server is destroyed, unlike the QPointer in
    // the table model, so the server has to outlive its use here.
    OAuth2Server *m_server = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_refresh = nullptr;
    OAuth2ClientTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QGroupBox *m_details = nullptr;
    QLabel *m_detailId = nullptr;
    QLabel *m_detailName = nullptr;
    QLabel *m_detailScopes = nullptr;
    QLabel *m_detailRedirects = nullptr;
    QLabel *m_detailCreated = nullptr;
    QLabel *m_detailActive = nullptr;
    QLabel *m_detailSecret = nullptr;
    QPushButton *m_newClient = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_copyId = nullptr;
    QPushButton *m_copySecret = nullptr;
    QPushButton *m_toggleActive = nullptr;
    QPushButton *m_close = nullptr;
    QWidget *m_registerPage = nullptr;
    QLineEdit *m_appName = nullptr;
    QPlainTextEdit *m_redirectUris = nullptr;
    QCheckBox *m_scopeRead = nullptr;
    QCheckBox *m_scopeWrite = nullptr;
    QCheckBox *m_scopeAdmin = nullptr;
    QLabel *m_newClientId = nullptr;
    QLabel *m_newClientSecret = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_cancel = nullptr;
    QStackedWidget *m_stack = nullptr;
};
