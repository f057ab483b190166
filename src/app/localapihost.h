#pragma once

#include <QObject>

#include <memory>

class DataStore;
class PushNotificationManager;
class QAction;
class QLabel;
class QWidget;
class RestApiServer;

// The local REST API as the program hosts it: the server with its push
// notifications, photo storage, payment gateways and webhooks, its line in
// the status bar and "Mobile App öffnen...".
class LocalApiHost : public QObject
{
    Q_OBJECT

public:
    // Starts the server when the preferences switch it on. `window` parents
    // the status line and the messages.
    LocalApiHost(std::shared_ptr<DataStore> model, const QString &dataDir, bool dataReady, QWidget *window);
    // The server's last requests finish first.
    ~LocalApiHost() override;

    RestApiServer *server() const { return m_server.get(); }
    // For the status bar: "REST API: aktiv auf Port …", "… nicht gestartet", "… aus".
    QLabel *statusLabel() const { return m_status; }
    QAction *openMobileAppAction() const { return m_openMobileApp; }

    void setModel(const std::shared_ptr<DataStore> &model);
    void setDataReady(bool ready);
    void reloadSettings();

    // Opens the mobile page in the browser with a one-time pass.
    void openMobileApp();

private:
    void updateStatus();

    QWidget *m_window;
    // Outlives the server, which hands it to the push routes.
    std::shared_ptr<PushNotificationManager> m_pushManager;
    std::unique_ptr<RestApiServer> m_server;
    QLabel *m_status = nullptr;
    QAction *m_openMobileApp = nullptr;
};
