#pragma once

#include <QDialog>
#include <QString>

class QFrame;

// Greets a first start and offers two ways to begin: demo data or an
// empty start. It creates no data; the caller reads the choice after an
// accepted exec().
class WelcomeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WelcomeDialog(QWidget *parent = nullptr);

    // The first-start flag ("firstStartDone" in "Quelmont"/"QuelmontOstrel").
    static bool isFirstStart();
    static void markFirstStartDone();

    bool demoDataSelected() const { return m_demoSelected; }

    static QString helpUrl();

private:
    // Selects its card on any mouse button release on the card or below it.
    class CardClickFilter : public QObject
    {
    public:
        CardClickFilter(QFrame *card, const QString &mode, WelcomeDialog *dialog);
        bool eventFilter(QObject *watched, QEvent *event) override;

    private:
        QString m_mode;
        WelcomeDialog *m_dialog;
    };

    void setupUi();
    QFrame *createOptionCard(const QString &title, const QString &description, const QString &mode);
    void selectCard(const QString &mode);

    bool m_demoSelected = false;
};
