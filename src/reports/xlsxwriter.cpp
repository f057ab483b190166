/*
 * Holds a table as typed cells in memory and writes it through libxlsxwriter as a workbook with
 * one sheet. addRow() sorts each value into empty, number, date or text, and write() picks the
 * library call by that kind, cleaning texts on the way. The workbook is built in a temporary file
 * beside the target and replaces it only after the library has closed it without an error. A
 * locale guard spans the whole build, because the library still formats numbers during the close.
 */
#include "reports/xlsxwriter.h"

#include "foundation/fileerrortext.h"

#include "foundation/filereplace.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <clocale>
#include <cmath>
#if !defined(Q_OS_WIN)
#include <locale.h>
#endif

namespace {

// The longest text a cell may hold.
constexpr int kMaxCellText = 32767;
// Excel's limit for the name of a sheet, in characters.
constexpr int kMaxSheetName = 31;

QString tr(const char *text)
{
    return QCoreApplication::translate("XlsxWriter", text);
}

QString truncated(const QString &text, int maximum)
{
    if (text.size() <= maximum)
        return text;
    int cut = maximum;
    // Never split a surrogate pair.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

// libxlsxwriter prints every number of the file (cell values, margins,
// column widths) with printf, which follows LC_NUMERIC: under a German
// locale it would write "0,7" and spreadsheet programs refuse the file.
// While a workbook is written the C numbers apply, to this thread only, as
// reports are written on pool threads too.
class CNumbersInThisThread
{
public:
    CNumbersInThisThread()
    {
#if defined(Q_OS_WIN)
        // The mode must change before setlocale() sets the C numbers, or they would reach the
        // other threads too.
        m_previousMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
        // Copied, since later setlocale() calls may overwrite the returned string.
        if (const char *current = std::setlocale(LC_NUMERIC, nullptr))
            m_previousName = current;
        std::setlocale(LC_NUMERIC, "C");
#else
        locale_t base = duplocale(uselocale(locale_t(nullptr)));
        if (base) {
            // On success newlocale() takes base over and it must not be freed separately; on
            // failure base is still ours to free.
            m_numbers = newlocale(LC_NUMERIC_MASK, "C", base);
            if (m_numbers)
                m_previous = uselocale(m_numbers);
            else
                freelocale(base);
        }
#endif
    }
    // The old locale goes back first: on Windows while the per-thread mode still confines the
    // change, elsewhere because a locale in use must not be freed.
    ~CNumbersInThisThread()
    {
#if defined(Q_OS_WIN)
        std::setlocale(LC_NUMERIC, m_previousName.constData());
        _configthreadlocale(m_previousMode);
#else
        if (m_numbers) {
            uselocale(m_previous);
            freelocale(m_numbers);
        }
#endif
    }
    CNumbersInThisThread(const CNumbersInThisThread &) = delete;
    CNumbersInThisThread &operator=(const CNumbersInThisThread &) = delete;

private:
#if defined(Q_OS_WIN)
    int m_previousMode = 0;
    QByteArray m_previousName = "C";
#else
    locale_t m_numbers = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
#endif
};

bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

XlsxWriter::XlsxWriter() = default;
XlsxWriter::~XlsxWriter() = default;

void XlsxWriter::setSheetName(const QString &name)
{
    m_sheetName = name;
}

void XlsxWriter::setHeaders(const QStringList &headers)
{
    m_headers = headers;
}

void XlsxWriter::addRow(const QList<QVariant> &values)
{
    QList<XlsxCell> row;
    row.reserve(values.size());
    for (const QVariant &value : values) {
        XlsxCell cell;
        const int type = value.typeId();
        if (!value.isValid() || value.isNull()) {
            cell.kind = XlsxCell::Empty;
        } else if (isNumberType(type)) {
            cell.kind = XlsxCell::Number;
            cell.value = value;
        } else if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
            cell.kind = XlsxCell::Date;
            cell.value = value;
        } else {
            cell.kind = XlsxCell::Text;
            cell.value = value.toString();
        }
        row.append(cell);
    }
    m_rows.append(row);
}

QString XlsxWriter::cleanSheetName(const QString &name)
{
    QString clean = name;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        clean.replace(c, QLatin1Char('_'));
    clean = truncated(cleanText(clean).remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')),
                      kMaxSheetName);
    if (clean.startsWith(QLatin1Char('\'')))
        clean[0] = QLatin1Char('_');
    // Checked after the cut, which can bring an inner apostrophe to the end; Excel allows none at
    // either end.
    if (clean.endsWith(QLatin1Char('\'')))
        clean[clean.size() - 1] = QLatin1Char('_');
    return clean.isEmpty() ? QStringLiteral("Tabelle1") : clean;
}

QString XlsxWriter::cleanText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // XML 1.0 allows no other control characters below 0x20 and neither of the last two code
        // units, so one of them would make the sheet unreadable.
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        clean.append(c);
    }
    return truncated(clean, kMaxCellText);
}

qint64 XlsxWriter::dateSerial(const QDate &date)
{
    // Day 0 is 30 December 1899 because Excel counts a 29 February 1900 that never was. From 1
    // March 1900, serial 61, the numbers agree with Excel's.
    return QDate(1899, 12, 30).daysTo(date);
}

bool XlsxWriter::write(const QString &path, QString *error) const
{
    const QFileInfo target(path);
    // In the target's own directory, so the replacement stays within one file system.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                             + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        if (error)
            *error = tr("Datei konnte nicht erstellt werden: ") + FileErrorText::of(temporary);
        return false;
    }
    // Only the name is needed from here, as the library opens the file itself; the early returns
    // still remove it through the destructor.
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());

    const CNumbersInThisThread cNumbers;
    lxw_workbook *workbook = workbook_new(temporaryName.constData());
    if (!workbook) {
        if (error)
            *error = tr("Datei konnte nicht erstellt werden: ") + tr("Arbeitsmappe nicht angelegt");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, cleanSheetName(m_sheetName).toUtf8().constData());
    // A name the library still refuses gives the default name, not a failure.
    if (!sheet)
        sheet = workbook_add_worksheet(workbook, "Tabelle1");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *date = workbook_add_format(workbook);
    // Built-in number format 14 is the short date, which spreadsheets show in the order of the
    // user's region.
    format_set_num_format_index(date, 14);

    // Without a sheet no cell is written, but the workbook still has to be closed to free it.
    lxw_error failure = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    // Keeps the first failure and lets the loops go on, so that the close is reached.
    const auto keep = [&failure](lxw_error result) {
        if (failure == LXW_NO_ERROR && result != LXW_NO_ERROR)
            failure = result;
    };

    lxw_row_t rowIndex = 0;
    if (sheet && !m_headers.isEmpty()) {
        for (int c = 0; c < m_headers.size(); ++c)
            keep(worksheet_write_string(sheet, 0, lxw_col_t(c), cleanText(m_headers.at(c)).toUtf8().constData(), bold));
        ++rowIndex;
    }
    for (int r = 0; sheet && r < m_rows.size(); ++r, ++rowIndex) {
        const QList<XlsxCell> &row = m_rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const XlsxCell &cell = row.at(c);
            const lxw_col_t col = lxw_col_t(c);
            if (cell.kind == XlsxCell::Text) {
                keep(worksheet_write_string(sheet, rowIndex, col, cleanText(cell.value.toString()).toUtf8().constData(),
                                            nullptr));
            } else if (cell.kind == XlsxCell::Number) {
                // Rounded to two decimals, halves away from zero: 0.125 becomes 12.5, then 13,
                // then 0.13. Infinity and NaN leave the cell empty.
                const double value = cell.value.toDouble();
                if (std::isfinite(value))
                    keep(worksheet_write_number(sheet, rowIndex, col, std::round(value * 100.0) / 100.0, nullptr));
            } else if (cell.kind == XlsxCell::Date) {
                const QDate day = cell.value.typeId() == QMetaType::QDateTime ? cell.value.toDateTime().date()
                                                                             : cell.value.toDate();
                if (day.isValid())
                    keep(worksheet_write_number(sheet, rowIndex, col, double(dateSerial(day)), date));
            }
        }
    }
    // The library assembles the file here, so an error such as a full disk may appear only now; it
    // is reported only when no cell failed before.
    keep(workbook_close(workbook));
    if (failure != LXW_NO_ERROR) {
        if (error)
            *error = tr("Datei konnte nicht geschrieben werden: ") + QString::fromUtf8(lxw_strerror(failure));
        return false;
    }
    QString reason;
    if (!replaceFileAtomically(temporary.fileName(), path, &reason)) {
        if (error)
            *error = tr("Datei konnte nicht geschrieben werden: ") + reason;
        return false;
    }
    // After the replacement the temporary name is no longer ours to delete.
    temporary.setAutoRemove(false);
    return true;
}
