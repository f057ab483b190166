/*
 * Keeps the sign-in tokens of the online destinations and answers their requests with fixed texts.
 * A derived constructor hands its texts to the base and then loads its tokens from the store group
 * named after its id. The transfers, the listing and the deletion emit their finished signal
 * inside the call and report failure; the sign-in state only decides which text goes with it.
 * Changes to the tokens reach the store through saveTokens(), which protects them first.
 */
#include "backup/onlinebackupprovider.h"

#include "settings/cloudbackupkeys.h"
#include "users/secretprotector.h"

#include <QCoreApplication>

namespace {

// Takes the untranslated texts marked in the constructors below; the context must match the one
// given there, or the lookup finds nothing.
QString translated(const char *text)
{
    return QCoreApplication::translate("CloudBackupService", text);
}

// Tokens are secrets: kept protected in the store. A value found there in
// plain text is still taken; one that cannot be opened counts as none.
QString openToken(const QVariant &stored)
{
    const QString text = stored.toString();
    if (text.isEmpty())
        return QString();
    bool ok = false;
    const QString plain = SecretProtector().unprotect(text, &ok);
    return ok ? plain : QString();
}

// An empty token is stored as empty rather than protected, which is how clearTokens() wipes the
// stored values.
QString protectToken(const QString &token)
{
    if (token.isEmpty())
        return QString();
    bool ok = false;
    const QString stored = SecretProtector().protect(token, &ok);
    // Never in the clear: without a usable key the token is not kept.
    return ok ? stored : QString();
}

} // namespace

OnlineBackupProvider::OnlineBackupProvider(const Texts &texts, QObject *parent)
    : CloudBackupProvider(parent)
    , m_texts(texts)
{
}

bool OnlineBackupProvider::loadTokens()
{
    const auto store = CloudBackupKeys::openStore();
    // The group keeps the providers apart, since all of them use the same key names within it.
    store->beginGroup(groupName());
    m_accessToken = openToken(store->value(QLatin1String(CloudBackupKeys::accessToken)));
    m_refreshToken = openToken(store->value(QLatin1String(CloudBackupKeys::refreshToken)));
    const QVariant expiry = store->value(QLatin1String(CloudBackupKeys::expiresAt));
    // With no stored expiry the time stays invalid. The function can then still return true for
    // the access token, while isAuthenticated() says no.
    m_expiresAt = expiry.canConvert<QDateTime>() ? expiry.toDateTime() : QDateTime();
    store->endGroup();
    return !m_accessToken.isEmpty();
}

void OnlineBackupProvider::saveTokens()
{
    const auto store = CloudBackupKeys::openStore();
    store->beginGroup(groupName());
    store->setValue(QLatin1String(CloudBackupKeys::accessToken), protectToken(m_accessToken));
    store->setValue(QLatin1String(CloudBackupKeys::refreshToken), protectToken(m_refreshToken));
    store->setValue(QLatin1String(CloudBackupKeys::expiresAt), m_expiresAt);
    store->endGroup();
}

// The store is overwritten as well, otherwise the next loadTokens() would bring the old tokens
// back.
void OnlineBackupProvider::clearTokens()
{
    m_accessToken.clear();
    m_refreshToken.clear();
    m_expiresAt = QDateTime();
    saveTokens();
}

// A token counts as expired a minute early, so that it does not run out in the middle of a
// request. One that expires at 12:00:00 UTC is good at 11:58:59 and no longer at 11:59:00.
bool OnlineBackupProvider::isAuthenticated() const
{
    return !m_accessToken.isEmpty() && m_expiresAt.isValid()
        && m_expiresAt > QDateTime::currentDateTimeUtc().addSecs(60);
}

// Reports failure with the provider's hint on setting up the sign-in; the tokens stay unchanged.
void OnlineBackupProvider::authenticate()
{
    emit authFinished(false, translated(m_texts.authenticate));
}

// Works on the local tokens only; no request goes to the online service.
void OnlineBackupProvider::signOut()
{
    clearTokens();
    emit authFinished(true, translated(m_texts.signedOut));
}

// A missing or expired sign-in comes first: the action's own text is used only when the user is
// signed in.
QString OnlineBackupProvider::transferMessage(const char *signedInText) const
{
    return translated(isAuthenticated() ? signedInText : m_texts.notSignedIn);
}

void OnlineBackupProvider::upload(const QString &, const QString &)
{
    emit uploadFinished(false, transferMessage(m_texts.upload));
}

void OnlineBackupProvider::download(const QString &, const QString &)
{
    emit downloadFinished(false, transferMessage(m_texts.download));
}

void OnlineBackupProvider::listBackups()
{
    // The empty list goes with a failure, so a receiver must look at the success flag before
    // taking it for "no backups".
    emit listFinished(false, {}, transferMessage(m_texts.list));
}

void OnlineBackupProvider::deleteBackup(const QString &)
{
    emit deleteFinished(false, transferMessage(m_texts.remove));
}

// The texts are matched to the fields of Texts by position, and all have the same type: two of
// them swapped would still compile and show the wrong message. QT_TRANSLATE_NOOP only marks them
// for the translation tools; they stay literals, so the stored pointers remain valid.
GoogleDriveProvider::GoogleDriveProvider(QObject *parent)
    : OnlineBackupProvider(
          {QT_TRANSLATE_NOOP("CloudBackupService",
                             "Google Drive-Authentifizierung erfordert Browser-Setup.\nBitte in den Einstellungen konfigurieren."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Google Drive abgemeldet."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Google Drive-Upload ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Google Drive-Download ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Google Drive-Listen ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Google Drive-Löschen ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Nicht authentifiziert bei Google Drive.")},
          parent)
{
    loadTokens();
}

// Same order of texts as above; the tokens come from the group "dropbox".
DropboxProvider::DropboxProvider(QObject *parent)
    : OnlineBackupProvider(
          {QT_TRANSLATE_NOOP("CloudBackupService",
                             "Dropbox-Authentifizierung erfordert Browser-Setup.\nBitte in den Einstellungen konfigurieren."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Dropbox abgemeldet."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Dropbox-Upload ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Dropbox-Download ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Dropbox-Listen ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Dropbox-Löschen ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Nicht authentifiziert bei Dropbox.")},
          parent)
{
    loadTokens();
}

// Same order again, with the tokens in the group "onedrive".
OneDriveProvider::OneDriveProvider(QObject *parent)
    : OnlineBackupProvider(
          {QT_TRANSLATE_NOOP("CloudBackupService",
                             "OneDrive-Authentifizierung erfordert Browser-Setup.\nBitte in den Einstellungen konfigurieren."),
           QT_TRANSLATE_NOOP("CloudBackupService", "OneDrive abgemeldet."),
           QT_TRANSLATE_NOOP("CloudBackupService", "OneDrive-Upload ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "OneDrive-Download ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "OneDrive-Listen ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "OneDrive-Löschen ist ein Platzhalter (OAuth2 erforderlich)."),
           QT_TRANSLATE_NOOP("CloudBackupService", "Nicht authentifiziert bei OneDrive.")},
          parent)
{
    loadTokens();
}
