#include "ui/forminput.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {

// The text typed over a date field's whole text, while it is typed.
const char *const kTypedProperty = "formInputTyped";
const char *const kTrackingProperty = "formInputTracking";
const char *const kValidatorProperty = "formInputValidator";

// "d.M.yyyy" for "dd.MM.yyyy": a day or month typed with one digit counts
// once the field is left. The year keeps its four digits.
QString lenientFormat(const QString &format)
{
    QString lenient;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        const bool shortens = run == 2 && QStringLiteral("dMHhms").contains(c);
        lenient += QString(shortens ? 1 : run, c);
        i += run;
    }
    return lenient;
}

// "ddMMyyyy" for "dd.MM.yyyy".
QString digitsOnly(const QString &format)
{
    QString digits = format;
    digits.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
    return digits;
}

// The typed text read in `format`; invalid when it is no date of the
// field's range.
QDateTime readTyped(const QDateTimeEdit *edit, const QString &text, const QString &format)
{
    const QDateTimeEdit::Sections sections = edit->displayedSections();
    const bool date = sections & QDateTimeEdit::DateSections_Mask;
    const bool time = sections & QDateTimeEdit::TimeSections_Mask;
    QDateTime value;
    if (date && time) {
        value = QDateTime::fromString(text, format);
    } else if (date) {
        const QDate day = QDate::fromString(text, format);
        if (day.isValid())
            value = QDateTime(day, edit->time());
    } else if (time) {
        const QTime clock = QTime::fromString(text, format);
        if (clock.isValid())
            value = QDateTime(edit->date(), clock);
    }
    if (!value.isValid() || value < edit->minimumDateTime() || value > edit->maximumDateTime())
        return QDateTime();
    return value;
}

bool isTyping(const QDateTimeEdit *edit)
{
    return edit->property(kTypedProperty).isValid();
}

// While a date is typed the field's own check of each key is off: it
// would turn the text typed so far into a date at once.
void beginTyping(QDateTimeEdit *edit)
{
    QLineEdit *line = edit->findChild<QLineEdit *>();
    edit->setProperty(kTypedProperty, QString());
    edit->setProperty(kTrackingProperty, edit->keyboardTracking());
    edit->setProperty(kValidatorProperty,
                      QVariant::fromValue(static_cast<QObject *>(const_cast<QValidator *>(line->validator()))));
    edit->setKeyboardTracking(false);
    line->setValidator(nullptr);
}

void endTyping(QDateTimeEdit *edit)
{
    edit->setProperty(kTypedProperty, QVariant());
    edit->setKeyboardTracking(edit->property(kTrackingProperty).toBool());
    if (QLineEdit *line = edit->findChild<QLineEdit *>())
        line->setValidator(qobject_cast<QValidator *>(edit->property(kValidatorProperty).value<QObject *>()));
}

void showTyped(QDateTimeEdit *edit, const QString &text)
{
    edit->setProperty(kTypedProperty, text);
    if (auto *line = edit->findChild<QLineEdit *>()) {
        // Unheard by the field, which would read the text as a date.
        const QSignalBlocker quiet(line);
        line->setText(text);
        line->setCursorPosition(int(text.size()));
    }
}

// Leaves typing: the typed date if it is one, else the date before it,
// with a beep.
void commitTyped(QDateTimeEdit *edit)
{
    if (!isTyping(edit))
        return;
    const QString text = edit->property(kTypedProperty).toString();
    endTyping(edit);
    const QDateTime typed = readTyped(edit, text, lenientFormat(edit->displayFormat()));
    if (!text.isEmpty() && !typed.isValid())
        QApplication::beep();
    // Also shows the date the field still holds.
    edit->setDateTime(typed.isValid() ? typed : edit->dateTime());
}

bool printableKey(const QKeyEvent *key)
{
    return key->text().size() == 1 && key->text().at(0).isPrint()
           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// A key for a date field; true when it is taken here.
bool typeIntoDate(QDateTimeEdit *edit, QKeyEvent *key)
{
    if (edit->isReadOnly())
        return false;
    if (!isTyping(edit)) {
        const QLineEdit *line = edit->findChild<QLineEdit *>();
        if (!printableKey(key) || !line || line->text().isEmpty() || line->selectedText() != line->text())
            return false;
        beginTyping(edit);
    }
    QString text = edit->property(kTypedProperty).toString();
    if (printableKey(key)) {
        text += key->text();
        // Complete in the field's own format, or in its digits alone
        // ("01112026"): taken at once.
        QDateTime typed = readTyped(edit, text, edit->displayFormat());
        if (!typed.isValid())
            typed = readTyped(edit, text, digitsOnly(edit->displayFormat()));
        if (typed.isValid()) {
            endTyping(edit);
            edit->setDateTime(typed);
        } else {
            showTyped(edit, text);
        }
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Backspace:
        text.chop(1);
        showTyped(edit, text);
        return true;
    case Qt::Key_Escape:
        endTyping(edit);
        edit->setDateTime(edit->dateTime());
        return true;
    default:
        // Enter, Tab, arrows: the typed date first, then the key.
        commitTyped(edit);
        return false;
    }
}

// The editors a turned wheel would change.
bool changesOnWheel(const QWidget *widget)
{
    return qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget);
}

// The wheel goes to the scroll areas around the editor, innermost first,
// until one of them scrolls.
void scrollAround(QWidget *editor, QWheelEvent *wheel)
{
    for (QWidget *up = editor; up && !up->isWindow(); up = up->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
        if (!area || area->viewport() != up)
            continue;
        QWheelEvent passed(area->viewport()->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source());
        passed.setAccepted(false);
        QCoreApplication::sendEvent(area->viewport(), &passed);
        if (passed.isAccepted())
            return;
    }
}

class FormInputFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // A turned wheel no longer puts the focus in the field.
            if (auto *widget = qobject_cast<QWidget *>(watched);
                widget && changesOnWheel(widget) && widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        case QEvent::Wheel: {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget || !changesOnWheel(widget) || widget->hasFocus())
                return false;
            if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->view() && combo->view()->isVisible())
                return false;
            scrollAround(widget, static_cast<QWheelEvent *>(event));
            return true;
        }
        case QEvent::KeyPress:
            if (auto *edit = qobject_cast<QDateTimeEdit *>(watched))
                return typeIntoDate(edit, static_cast<QKeyEvent *>(event));
            return false;
        case QEvent::FocusOut:
            if (auto *edit = qobject_cast<QDateTimeEdit *>(watched))
                commitTyped(edit);
            return false;
        case QEvent::MouseButtonPress:
            // A click moves the cursor or opens the calendar; the typed
            // date counts first.
            if (auto *edit = qobject_cast<QDateTimeEdit *>(watched)) {
                commitTyped(edit);
            } else if (auto *line = qobject_cast<QLineEdit *>(watched)) {
                if (auto *edit = qobject_cast<QDateTimeEdit *>(line->parentWidget()))
                    commitTyped(edit);
            }
            return false;
        default:
            return false;
        }
    }
};

} // namespace

namespace FormInput {

QString dayFormat()
{
    return QStringLiteral("dd.MM.yyyy");
}

void installForApplication()
{
    static QPointer<FormInputFilter> filter;
    if (filter || !qApp)
        return;
    filter = new FormInputFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace FormInput
