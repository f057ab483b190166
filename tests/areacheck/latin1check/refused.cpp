// A literal the source check must refuse.
#include <QString>
bool isConfirmation(const QString &kind)
{
    return kind == QLatin1String("bestätigung");
}
