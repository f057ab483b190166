#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace TestSupport {

// The first push button below parent that shows exactly this text, or null.
QPushButton *buttonWithText(const QWidget *parent, const QString &text);
QPushButton *buttonWithText(const QWidget &parent, const QString &text);

} // namespace TestSupport
