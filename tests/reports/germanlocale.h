#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <clocale>
#include <cstdio>

// German numbers for one scope, as a Qt program has them after its
// setlocale(LC_ALL, "") under LANG=de_DE.UTF-8: printf writes "0,5". Child
// processes (openpyxl, csv) run with LC_ALL=de_DE.UTF-8 as well. The locale
// comes from the build tree (LOCPATH), made by localedef.
class GermanNumbers
{
public:
    GermanNumbers()
        : m_numbers(std::setlocale(LC_NUMERIC, nullptr))
        , m_locPath(qgetenv("LOCPATH"))
        , m_lcAll(qgetenv("LC_ALL"))
    {
#ifdef QUELMONT_TEST_LOCALES
        qputenv("LOCPATH", QUELMONT_TEST_LOCALES);
#endif
        qputenv("LC_ALL", "de_DE.UTF-8");
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
            char probe[8];
            std::snprintf(probe, sizeof probe, "%.1f", 0.5);
            m_active = QByteArray(probe) == "0,5";
        }
    }
    ~GermanNumbers()
    {
        std::setlocale(LC_NUMERIC, m_numbers.constData());
        restore("LOCPATH", m_locPath);
        restore("LC_ALL", m_lcAll);
    }
    GermanNumbers(const GermanNumbers &) = delete;
    GermanNumbers &operator=(const GermanNumbers &) = delete;

    // False when de_DE.UTF-8 could not be set (localedef missing).
    bool active() const { return m_active; }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QByteArray m_numbers;
    QByteArray m_locPath;
    QByteArray m_lcAll;
    bool m_active = false;
};
