#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// A guided tour over a window: darkens it, frames one widget at a time and
// shows a card beside it with a title, a text and buttons to go back, go
// on, skip or close. Once a tour was finished, skipped or closed, the
// setting "helpOverlayShown" says so.
class HelpOverlay : public QWidget
{
    Q_OBJECT

public:
    struct Step {
        QPointer<QWidget> target;
        QString title;
        QString description;
    };

    explicit HelpOverlay(QWidget *parent = nullptr);

    void addStep(QWidget *target, const QString &title, const QString &description);
    void clearSteps();
    void start();
    void finish();
    void previousStep();
    void nextStep();

    int stepCount() const { return int(m_steps.size()); }
    int currentStep() const { return m_currentStep; }
    QWidget *card() const { return m_card; }

    static bool shouldShow();
    static void markShown();

    // The card's place for a target rectangle in an overlay of that size,
    // for a card whose size hint is `hintHeight` high.
    static QPoint cardPosition(const QRect &target, const QSize &overlay, int hintHeight);
    static int cardHeight(int hintHeight);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showStep();
    void positionCard();
    QRect targetRect() const;
    bool hasValidStep() const;

    QList<Step> m_steps;
    int m_currentStep = 0;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_descLabel = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_skipButton = nullptr;
    QWidget *m_card = nullptr;
};
