#pragma once

#include <QObject>

#include <functional>

// Catches the zoom keys for the whole program, dialogs and tool windows
// included: installed on the application object, it runs the callback of
// the key and consumes the press. Everything else passes.
class AppZoomKeyFilter : public QObject
{
public:
    using Callback = std::function<void()>;
    AppZoomKeyFilter(Callback zoomIn, Callback zoomOut, Callback zoomReset, QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Callback m_zoomIn;
    Callback m_zoomOut;
    Callback m_zoomReset;
};
