#pragma once

class QWidget;

// The windows of a start whose first frame the data file's read waits for
// (FirstFrame): the main window, and the sign-in that comes up right after
// it. Each ends its wait once, at the turn after its window's first frame
// or when it goes without one.
namespace FirstFrameWatch {

// Until `window` has drawn its first frame.
void window(QWidget *window);

// While it lives, until the first frame of a window other than `beside`
// that comes up meanwhile (the sign-in, made by whoever asks for it).
class NextWindow
{
public:
    explicit NextWindow(QWidget *beside);
    ~NextWindow();
    NextWindow(const NextWindow &) = delete;
    NextWindow &operator=(const NextWindow &) = delete;

private:
    class Filter;
    Filter *m_filter;
};

} // namespace FirstFrameWatch
