/*
 * Checks the OAuth2 server's endpoints for authorization, tokens, revocation, introspection and
 * clients. Most tests build an ApiRequest and pass it straight to handle(); a few start the server
 * on a free port and let curl, Python or raw sockets talk to it. Two user accounts live for the
 * whole run, while init() clears the stored clients and registers a new one for each test. The
 * helpers follow the code flow: approve() signs in, codeOf() takes the code from the redirect,
 * token() trades it in, and codeGrant() joins the three.
 */
#include "api/apiauthenticator.h"
#include "api/oauth2jwt.h"
#include "api/oauth2server.h"
#include "httpclient.h"
#include "support/testmain.h"

#include "users/secretprotector.h"
#include "users/usermanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Debian's interpreter: the outside checkers are Debian packages.
const QString Python = QStringLiteral("/usr/bin/python3");
// Verifier and Challenge belong together: the challenge is the S256 hash of the verifier, so
// neither can be changed alone.
const QString Verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
const QString Challenge = QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
// The one redirect address that init() registers for the test's client.
const QString Redirect = QStringLiteral("https://app.example/cb");

// Fills in what the HTTP layer would otherwise set: the path is the target without its query, and
// body and bodyBytes hold the same text. The peer address stays unset unless a test adds it.
ApiRequest request(const QString &method, const QString &target, const QString &body = {},
                   const QMap<QString, QString> &headers = {})
{
    ApiRequest r;
    r.method = method;
    r.target = target;
    r.path = target.section('?', 0, 0);
    r.body = body;
    r.bodyBytes = body.toUtf8();
    r.headers = headers;
    r.valid = true;
    return r;
}

// Encodes the values first, because a bare '+' would be read back as a blank; "+" goes out as
// "%2B". Order and repeated names are kept, which approve() relies on.
QString form(const QList<QPair<QString, QString>> &pairs)
{
    QUrlQuery q;
    for (const auto &p : pairs)
        q.addQueryItem(p.first, QString::fromLatin1(QUrl::toPercentEncoding(p.second)));
    return q.toString(QUrl::FullyEncoded);
}

// Gives an empty object when the body is no JSON object, so a missing member reads as an empty
// string.
QJsonObject json(const ApiResponse &r) { return QJsonDocument::fromJson(r.body).object(); }

} // namespace

class TestOAuth2Server : public QObject
{
    Q_OBJECT

    std::unique_ptr<UserManager> m_users;
    // Holds a plain pointer to the user manager and is declared after it, so that it is destroyed
    // first.
    std::unique_ptr<OAuth2Server> m_server;
    // Id and secret of the client that init() registers, new for each test.
    QString m_id, m_secret;

    // A signed-in approval; the Location of the answer.
    QString approve(const QString &clientId, const QList<QPair<QString, QString>> &extra,
                    const QString &password = QStringLiteral("Anna-Passwort-1"))
    {
        QList<QPair<QString, QString>> pairs = {{"response_type", "code"}, {"client_id", clientId},
                                                {"username", "anna"}, {"password", password},
                                                {"approve", "yes"}};
        // Appended last on purpose: the parser keeps the last value of a repeated name, so `extra`
        // can override a default such as "username".
        pairs += extra;
        const ApiResponse r = m_server->handle(request("POST", "/oauth/authorize", form(pairs)));
        // Empty when the answer carries no Location, as with a refusal by status 400 or 401.
        return r.headers.value("Location");
    }
    // Empty for an empty location and for one without a code, so a failed approval shows up as an
    // empty code.
    static QString codeOf(const QString &location)
    {
        return QUrlQuery(QUrl(location).query()).queryItemValue("code", QUrl::FullyDecoded);
    }
    // Adds the test's own client to the pairs. Without the secret the request shows how the server
    // treats a client that does not prove itself.
    ApiResponse token(const QList<QPair<QString, QString>> &pairs, bool withSecret = true)
    {
        auto all = pairs;
        all.append({"client_id", m_id});
        if (withSecret)
            all.append({"client_secret", m_secret});
        return m_server->handle(request("POST", "/oauth/token", form(all)));
    }
    // Runs the whole flow with PKCE for the scopes read and write; the result holds an access
    // token and a refresh token.
    QJsonObject codeGrant()
    {
        const QString code = codeOf(approve(m_id, {{"redirect_uri", Redirect}, {"code_challenge", Challenge},
                                                   {"code_challenge_method", "S256"}, {"scope", "read write"}}));
        return json(token({{"grant_type", "authorization_code"}, {"code", code},
                           {"redirect_uri", Redirect}, {"code_verifier", Verifier}}));
    }

private slots:
    void initTestCase()
    {
        // Both names decide where QSettings looks, so they have to be set before the settings are
        // cleared.
        QCoreApplication::setOrganizationName("Quelmont");
        QCoreApplication::setApplicationName("Quelmont");
        QSettings().clear();
        // A temporary manager supplies the path. The file goes before the shared manager is built,
        // which therefore starts without the accounts of an earlier run.
        QFile::remove(UserManager().usersFilePath());
        m_users = std::make_unique<UserManager>();
        User anna;
        anna.username = "anna";
        anna.role = User::Admin;
        QVERIFY(m_users->createUser(anna, "Anna-Passwort-1"));
        User bernd;
        bernd.username = "bernd";
        bernd.role = User::Receptionist;
        QVERIFY(m_users->createUser(bernd, "Bernd-Passwort-1"));
    }

    void init()
    {
        // Has to come before the new server is built, so that it starts without the clients of the
        // previous test. Other settings, such as the signing secret, are left alone here.
        QSettings().remove("oauth2/clients");
        m_server = std::make_unique<OAuth2Server>(nullptr, m_users.get());
        // The client may have all three scopes; what a token gets also depends on the grant and on
        // the user.
        QVERIFY(m_server->registerClient("Kasse", {Redirect}, {"read", "write", "admin"}, &m_id, &m_secret));
    }
    void cleanup() { m_server.reset(); }

    void signingSecretIsGeneratedAndKeptProtected()
    {
        // Building the server opens no port; handle() works without one.
        QVERIFY(!m_server->isListening());
        const QString secret = m_server->jwtSecret();
        QCOMPARE(secret.size(), 64);
        const QString stored = QSettings().value("oauth2/jwt_secret").toString();
        QVERIFY(SecretProtector::isProtected(stored));
        QVERIFY(!stored.contains(secret));
        // A second server on the same settings has to find the same secret, or tokens would end
        // with a restart. It needs no user manager for that.
        OAuth2Server second(nullptr, nullptr);
        QCOMPARE(second.jwtSecret(), secret);
        // Client secrets are kept only as hashes.
        QSettings settings;
        QFile file(settings.fileName());
        // Writes pending values to the file, which is opened only afterwards; without it the
        // search could look at old contents.
        settings.sync();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(m_secret.toLatin1()));
        QCOMPARE(second.clients().size(), m_server->clients().size());
    }

    void clientCredentialsOverCurlVerifiedByPyJwt()
    {
        const quint16 port = TestHttp::freePort();
        QVERIFY(m_server->start(port));
        QCOMPARE(m_server->port(), port);
        // Starting a server that already runs counts as success.
        QVERIFY(m_server->start());
        QByteArray out;
        // "-u" sends id and secret in a Basic header, while the other tests put them into the
        // form.
        QCOMPARE(TestHttp::run("curl", {"-si", "-u", m_id + ":" + m_secret, "-d", "grant_type=client_credentials",
                                        "-d", "scope=nothing", QStringLiteral("http://127.0.0.1:%1/oauth/token").arg(port)},
                               &out), 0);
        const TestHttp::Answer answer = TestHttp::parse(out);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.headers.value("cache-control"), QString("no-store"));
        QCOMPARE(answer.headers.value("pragma"), QString("no-cache"));
        QVERIFY(answer.headers.value("x-request-id").startsWith("oauth_"));
        const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
        // The scope "nothing" is unknown to the client, and this grant then gives all its
        // registered scopes. The authorization endpoint refuses such a request instead.
        QCOMPARE(body.value("scope").toString(), QString("read write admin"));
        // A client can ask again with its own secret, so this grant comes without a refresh token.
        QVERIFY(!body.contains("refresh_token"));
        QCOMPARE(body.value("expires_in").toInt(), 900);
        const QString tok = body.value("access_token").toString();

        // PyJWT checks signature, audience, issuer and expiry independently of the server's own
        // code. Key and token arrive on standard input, one per line.
        const QByteArray script =
            "import sys, jwt\n"
            "key, tok = sys.stdin.read().split('\\n')[:2]\n"
            "c = jwt.decode(tok, key, algorithms=['HS256'], audience='Quelmont-api', issuer='Quelmont-oauth2')\n"
            "print(c['sub'] + '|' + c['scope'] + '|' + c['uid'] + '|' + str(c['exp'] - c['iat']))\n";
        QCOMPARE(TestHttp::run(Python, {"-c", QString::fromLatin1(script)}, &out,
                               (m_server->jwtSecret() + "\n" + tok + "\n").toUtf8()), 0);
        // Nothing stands between the two bars because a client signing in for itself has no user.
        QCOMPARE(out.trimmed(), (m_id + "|read write admin||900").toUtf8());
        QVERIFY(m_server->validateAccessToken(tok).valid);
        m_server->stop();
        QVERIFY(!m_server->isListening());
    }

    void codeFlowWithPkceByOauthlib()
    {
        const quint16 port = TestHttp::freePort();
        QVERIFY(m_server->start(port));
        // oauthlib builds the request and parses the answers; urllib carries them.
        const QString script = QStringLiteral(QUELMONT_TEST_DATA_DIR "/oauth_code_flow.py");
        QByteArray out;
        // The script prints two lines on success, the access token and then the refresh token; on
        // failure its output becomes the test's message.
        const int rc = TestHttp::run(Python, {script,
                                              QStringLiteral("http://127.0.0.1:%1").arg(port), m_id, m_secret, Redirect},
                                     &out);
        QVERIFY2(rc == 0, out.constData());
        const QList<QByteArray> lines = out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        const OAuth2TokenInfo info = m_server->checkAccessToken(QString::fromLatin1(lines.at(0)));
        QVERIFY(info.valid);
        QCOMPARE(info.userId, QString("anna"));
        QCOMPARE(info.scopes, QStringList({"read", "write"}));
        // Only access tokens authenticate at the REST server.
        QVERIFY(!m_server->validateAccessToken(QString::fromLatin1(lines.at(1))).valid);
    }

    void codeGrantRefusals()
    {
        // Counts issued tokens, so that a refused exchange can be shown to have issued none.
        QSignalSpy issued(m_server.get(), &OAuth2Server::tokenIssued);
        const QString code = codeOf(approve(m_id, {{"redirect_uri", Redirect}, {"code_challenge", Challenge},
                                                   {"code_challenge_method", "S256"}, {"scope", "read write"}}));
        QVERIFY(!code.isEmpty());
        const QList<QPair<QString, QString>> good = {{"grant_type", "authorization_code"}, {"code", code},
                                                     {"redirect_uri", Redirect}, {"code_verifier", Verifier}};
        // Despite its name it removes nothing: it returns the good pairs with the value of one
        // field replaced.
        auto without = [&](const QString &name, const QString &value) {
            auto pairs = good;
            for (auto &p : pairs)
                if (p.first == name)
                    p.second = value;
            return pairs;
        };
        // These failed attempts leave the code usable.
        QCOMPARE(json(token(without("redirect_uri", "https://app.example/other"))).value("error").toString(),
                 QString("invalid_grant"));
        QCOMPARE(json(token(good, false)).value("error_description").toString(), QString("Invalid client credentials"));
        QString otherId, otherSecret;
        m_server->registerClient("Andere", {Redirect}, {}, &otherId, &otherSecret);
        // Goes to handle() directly, because token() would add the test's own client. The other
        // client's credentials are correct, so the refusal concerns the code alone.
        const ApiResponse foreign = m_server->handle(request("POST", "/oauth/token",
            form(good + QList<QPair<QString, QString>>{{"client_id", otherId}, {"client_secret", otherSecret}})));
        QCOMPARE(json(foreign).value("error_description").toString(), QString("Authorization code was not issued to this client"));
        QCOMPARE(issued.count(), 0);

        const QJsonObject first = json(token(good));
        QCOMPARE(first.value("scope").toString(), QString("read write"));
        const QString access = first.value("access_token").toString();
        QVERIFY(m_server->validateAccessToken(access).valid);
        // One exchange reports two tokens, access and refresh.
        QCOMPARE(issued.count(), 2);
        // A wrong verifier uses the code up: the right one cannot follow.
        const QString guessed = codeOf(approve(m_id, {{"redirect_uri", Redirect}, {"code_challenge", Challenge},
                                                      {"code_challenge_method", "S256"}, {"scope", "read"}}));
        // Replaces both the verifier and the code, so the attempts concern the second code and
        // leave the first one alone.
        auto withCode = [&](const QString &verifier) {
            auto pairs = without("code_verifier", verifier);
            for (auto &p : pairs)
                if (p.first == "code")
                    p.second = guessed;
            return pairs;
        };
        QCOMPARE(json(token(withCode("wrong"))).value("error_description").toString(), QString("PKCE verification failed"));
        QCOMPARE(json(token(withCode(Verifier))).value("error_description").toString(),
                 QString("Invalid or expired authorization code"));
        // Still 2: neither attempt on the second code issued anything.
        QCOMPARE(issued.count(), 2);
        // A replay fails and takes back both tokens of the first exchange.
        QCOMPARE(json(token(good)).value("error_description").toString(), QString("Invalid or expired authorization code"));
        QVERIFY(!m_server->validateAccessToken(access).valid);
        // The refresh token was not used before, so the replay of the code is what ended it.
        const ApiResponse refresh = token({{"grant_type", "refresh_token"},
                                           {"refresh_token", first.value("refresh_token").toString()}});
        QCOMPARE(json(refresh).value("error_description").toString(), QString("Invalid or expired refresh token"));
    }

    // Sign-ins through the form on the server's threads while the window
    // changes accounts.
    void formSignInsWhileAccountsChange()
    {
        // Atomic, because both sign-in threads count up while this thread reads `done`.
        std::atomic<int> granted{0};
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        // Two threads with two sign-ins each make the 4 grants expected at the end.
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 2; ++i)
                    if (!codeOf(approve(m_id, {{"redirect_uri", Redirect}})).isEmpty())
                        ++granted;
                ++done;
            });
        }
        // Stops after two rounds, or earlier when both threads have finished and there is nothing
        // left to overlap with.
        for (int round = 0; round < 2 && done < 2; ++round) {
            User guest;
            guest.username = QStringLiteral("gast");
            guest.role = User::Receptionist;
            QVERIFY(m_users->createUser(guest, "Gast-Passwort-1"));
            // A copy of the account: the change takes effect only through updateUser().
            User changed = *m_users->userByName("bernd");
            changed.displayName = QStringLiteral("Bernd %1").arg(round);
            QVERIFY(m_users->updateUser(changed));
            // The account has to go at the end of each round, since the next one creates the same
            // user name again.
            QVERIFY(m_users->deleteUser(guest.id));
        }
        // The threads use the server and locals of this test, so they must have ended before the
        // count is read and the test returns.
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(granted.load(), 4);
    }

    // Thirty wrong secrets in a row, each another, as a guesser sends them.
    void wrongClientSecretsAreThrottled()
    {
        // The peer is set explicitly because failures are counted for each peer separately.
        const auto attempt = [&](const QString &secret, const QString &peer = "127.0.0.1") {
            ApiRequest r = request("POST", "/oauth/token",
                                   form({{"grant_type", "client_credentials"}, {"client_id", m_id},
                                         {"client_secret", secret}}));
            r.peerAddress = peer;
            return m_server->handle(r);
        };
        int refused = 0, throttled = 0;
        ApiResponse last;
        for (int i = 0; i < 30; ++i) {
            last = attempt(QStringLiteral("falsch-%1").arg(i));
            // A comparison adds 0 or 1, so each answer falls into at most one of the two counters.
            refused += last.statusCode == 400;
            throttled += last.statusCode == 429;
        }
        // With a limit of n, the first n attempts are answered with 400 and the other 30 - n with
        // 429, so both counts together leave no other answer.
        QCOMPARE(refused, FailureThrottle::maxFailuresPerMinute);
        QCOMPARE(throttled, 30 - FailureThrottle::maxFailuresPerMinute);
        const int seconds = last.headers.value("Retry-After").toInt();
        QVERIFY2(seconds >= 1 && seconds <= 2, qPrintable(last.headers.value("Retry-After")));
        // Within the wait the right secret is not tried either, else it
        // would end the guessing; another peer counts apart.
        QCOMPARE(attempt(m_secret).statusCode, 429);
        QCOMPARE(attempt("falsch", "10.0.0.9").statusCode, 400);
        // The pause has to outlast the wait that is left, or the right secret would get 429 once
        // more.
        QTest::qWait(1100);
        QCOMPARE(attempt(m_secret).statusCode, 200);
        // Unknown clients count the same way.
        for (int i = 0; i < FailureThrottle::maxFailuresPerMinute; ++i)
            m_server->handle(request("POST", "/oauth/token", form({{"grant_type", "client_credentials"},
                                                                 {"client_id", "niemand"}, {"client_secret", "x"}})));
        // One attempt more than the limit. These requests carry no peer address, unlike the ones
        // above, and name another client.
        QCOMPARE(m_server->handle(request("POST", "/oauth/token", form({{"grant_type", "client_credentials"},
                                                                      {"client_id", "niemand"}, {"client_secret", "x"}})))
                     .statusCode, 429);
    }

    void authorizeRefusals_data()
    {
        // Appended to a complete approval form, where the last value of a name wins: "&approve=no"
        // overrides the "approve=yes" before it.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected"); // error description, or start of Location
        QTest::newRow("wrong password") << "" << "falsch" << 401 << "Anmeldung fehlgeschlagen";
        // A foreign address is answered with an error and not with a redirect, so nothing is sent
        // there.
        QTest::newRow("unknown redirect") << "&redirect_uri=https%3A%2F%2Fevil.example%2F" << "Anna-Passwort-1" << 400
                                          << "Redirect URI not registered";
        QTest::newRow("scope not allowed") << "&scope=read%20root" << "Anna-Passwort-1" << 400 << "Scope not allowed: root";
        QTest::newRow("bad pkce method") << "&code_challenge=abc&code_challenge_method=S512" << "Anna-Passwort-1" << 400
                                         << "Unsupported code_challenge_method";
        QTest::newRow("wrong response type") << "&response_type=token" << "Anna-Passwort-1" << 400
                                             << "Only 'code' response type is supported";
        // The row names no redirect address, so the registered one is used. The state "s 1" has to
        // come back encoded as it was sent.
        QTest::newRow("denied") << "&approve=no&state=s%201" << "Anna-Passwort-1" << 302
                                << Redirect + "?error=access_denied&state=s%201";
    }
    void authorizeRefusals()
    {
        QFETCH(QString, query);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, expected);
        const QString body = "response_type=code&client_id=" + m_id + "&username=anna&password=" + password
            + "&approve=yes" + query;
        const ApiResponse r = m_server->handle(request("POST", "/oauth/authorize", body));
        QCOMPARE(r.statusCode, status);
        if (status == 302)
            QCOMPARE(r.headers.value("Location"), expected);
        else
            QCOMPARE(json(r).value("error_description").toString(), expected);
        // The sign-in page itself asks the same questions first.
        if (status == 400) {
            // The same fields go into the query of a GET. Only the 400 rows are repeated, as the
            // wrong password matters first when the form is sent.
            const ApiResponse page = m_server->handle(request("GET", "/oauth/authorize?" + body));
            QCOMPARE(page.statusCode, 400);
        }
    }

    void clientWithoutRedirectUriGetsNoCode()
    {
        QString id;
        // The secret is not wanted here, and a null pointer says so.
        QVERIFY(m_server->registerClient("Ohne", {}, {"read"}, &id, nullptr));
        const ApiResponse r = m_server->handle(request("POST", "/oauth/authorize",
            "response_type=code&client_id=" + id + "&username=anna&password=Anna-Passwort-1&approve=yes"));
        // Neither the client nor the request names an address to send a code to, so even a correct
        // sign-in ends in an error.
        QCOMPARE(r.statusCode, 400);
        QVERIFY(!r.headers.contains("Location"));
    }

    void formPlusIsABlank()
    {
        // '+' has to become a blank before the percent codes are decoded; the other way round
        // "%2B" would first turn into '+' and then into a blank. The lone "b" without a value must
        // not disturb the rest.
        QCOMPARE(OAuth2Server::parseFormBody("scope=read+write&a=%2B&b").value("scope"), QString("read write"));
        QCOMPARE(OAuth2Server::parseFormBody("scope=read+write&a=%2B&b").value("a"), QString("+"));
        // Read literally, "read+write" would be one unknown scope and give 400; the 302 shows that
        // two scopes were understood.
        const ApiResponse r = m_server->handle(request("POST", "/oauth/authorize",
            "response_type=code&client_id=" + m_id + "&scope=read+write&username=anna&password=Anna-Passwort-1&approve=yes"));
        QCOMPARE(r.statusCode, 302);
    }

    void codeCarriesTheSignedInUser()
    {
        const QString code = codeOf(approve(m_id, {{"username", "bernd"}}, "Bernd-Passwort-1"));
        // "username" given twice: the form's last value wins, so bernd signed in.
        const QJsonObject t = json(token({{"grant_type", "authorization_code"}, {"code", code}}));
        QCOMPARE(m_server->checkAccessToken(t.value("access_token").toString()).userId, QString("bernd"));
        // The approval asked for no scope, and the token gets only "read" although the client may
        // also have write and admin.
        QCOMPARE(t.value("scope").toString(), QString("read"));
    }

    void refreshRotates()
    {
        const QJsonObject first = codeGrant();
        const QString refresh = first.value("refresh_token").toString();
        QCOMPARE(refresh.size(), 64);
        // This endpoint needs no grant_type; the path already says what is wanted.
        const ApiResponse viaRefresh = m_server->handle(request("POST", "/oauth/refresh",
            form({{"refresh_token", refresh}, {"client_id", m_id}, {"client_secret", m_secret}})));
        QCOMPARE(viaRefresh.statusCode, 200);
        const QString next = json(viaRefresh).value("refresh_token").toString();
        QVERIFY(!next.isEmpty() && next != refresh);
        // The first refresh token was used up by the renewal and fails from then on.
        QCOMPARE(json(token({{"grant_type", "refresh_token"}, {"refresh_token", refresh}})).value("error").toString(),
                 QString("invalid_grant"));
        // The successor still works after its predecessor was presented again. A repeated refresh
        // token does not end the tokens that follow it, unlike a repeated authorization code.
        const QJsonObject again = json(token({{"grant_type", "refresh_token"}, {"refresh_token", next}}));
        QCOMPARE(again.value("scope").toString(), QString("read write"));
        QCOMPARE(json(token({{"grant_type", "password"}})).value("error").toString(), QString("unsupported_grant_type"));
        QCOMPARE(json(token({{"grant_type", "refresh_token"}})).value("error_description").toString(),
                 QString("refresh_token is required"));
    }

    void revokeAndIntrospectNeedTheOwningClient()
    {
        const QJsonObject grant = codeGrant();
        const QString access = grant.value("access_token").toString();
        const QString refresh = grant.value("refresh_token").toString();
        QString otherId, otherSecret;
        m_server->registerClient("Andere", {Redirect}, {}, &otherId, &otherSecret);
        auto call = [&](const QString &path, const QString &tok, const QString &id, const QString &secret) {
            return m_server->handle(request("POST", path, form({{"token", tok}, {"client_id", id}, {"client_secret", secret}})));
        };
        QCOMPARE(json(call("/oauth/introspect", access, QString(), QString())).value("error").toString(), QString("invalid_client"));
        QCOMPARE(json(call("/oauth/revoke", access, m_id, "falsch")).value("error").toString(), QString("invalid_client"));
        // Another client gets the same answer as for a forged token, so it cannot learn that the
        // token exists.
        QCOMPARE(json(call("/oauth/introspect", access, otherId, otherSecret)), QJsonObject({{"active", false}}));
        // Revoking a foreign token also answers 200, but the next check shows that the token stays
        // valid.
        QCOMPARE(call("/oauth/revoke", access, otherId, otherSecret).statusCode, 200);
        QVERIFY(m_server->validateAccessToken(access).valid);

        const QJsonObject own = json(call("/oauth/introspect", access, m_id, m_secret));
        QCOMPARE(own.value("active").toBool(), true);
        QCOMPARE(own.value("username").toString(), QString("anna"));
        QCOMPARE(own.value("token_type").toString(), QString("access"));
        // Introspection takes both kinds of token and names the kind in its answer.
        QCOMPARE(json(call("/oauth/introspect", refresh, m_id, m_secret)).value("token_type").toString(), QString("refresh"));

        QSignalSpy revoked(m_server.get(), &OAuth2Server::tokenRevoked);
        // Revoking the refresh token also ends its access token, JWT included.
        QCOMPARE(call("/oauth/revoke", refresh, m_id, m_secret).statusCode, 200);
        // One signal, although two tokens end with this call.
        QCOMPARE(revoked.count(), 1);
        QVERIFY(!m_server->validateAccessToken(access).valid);
        QCOMPARE(json(call("/oauth/introspect", access, m_id, m_secret)), QJsonObject({{"active", false}}));

        // A client's own token has no refresh token beside it, so it is revoked directly; its user
        // name is empty.
        const QString cc = json(token({{"grant_type", "client_credentials"}})).value("access_token").toString();
        QCOMPARE(json(call("/oauth/introspect", cc, m_id, m_secret)).value("username").toString(), QString(""));
        QCOMPARE(call("/oauth/revoke", cc, m_id, m_secret).statusCode, 200);
        QVERIFY(!m_server->validateAccessToken(cc).valid);
    }

    void forgeriesByPyJwtAreInactive()
    {
        // The script gets the real signing key and a good token on standard input, so its
        // forgeries can go beyond tokens with a wrong signature.
        const QString script = QStringLiteral(QUELMONT_TEST_DATA_DIR "/oauth_forgeries.py");
        const QString good = json(token({{"grant_type", "client_credentials"}})).value("access_token").toString();
        QByteArray out;
        QCOMPARE(TestHttp::run(Python, {script, m_id}, &out,
                               (m_server->jwtSecret() + "\n" + good + "\n").toUtf8()), 0);
        const QList<QByteArray> forged = out.trimmed().split('\n');
        // Makes sure that the loop below has tokens to check; without output it could pass without
        // testing them.
        QCOMPARE(forged.size(), 5);
        for (const QByteArray &tok : forged) {
            // The client's credentials are correct, so "inactive" can only be about the token.
            const ApiResponse r = m_server->handle(request("POST", "/oauth/introspect",
                form({{"token", QString::fromLatin1(tok)}, {"client_id", m_id}, {"client_secret", m_secret}})));
            QCOMPARE(json(r), QJsonObject({{"active", false}}));
            QVERIFY(!m_server->validateAccessToken(QString::fromLatin1(tok)).valid);
        }
    }

    void restAuthenticatorTakesOnlyAccessTokens()
    {
        ApiAuthenticator auth;
        // The test owns the server; the authenticator only borrows it.
        auth.setValidator(std::shared_ptr<const AccessTokenValidator>(m_server.get(), [](const AccessTokenValidator *) {}));
        const QJsonObject grant = codeGrant();
        auto call = [&](const QString &tok) {
            ApiRequest r = request("GET", "/api/v2/rooms", {}, {{"authorization", "Bearer " + tok}});
            r.peerAddress = "127.0.0.1";
            return r;
        };
        // Kept in a variable because the scope questions concern the same request that was
        // authenticated before.
        const ApiRequest withAccess = call(grant.value("access_token").toString());
        QCOMPARE(auth.authenticate(withAccess), ApiAuthenticator::Result::Authenticated);
        QVERIFY(auth.hasScope(withAccess, "write"));
        // The client is registered for admin as well, but the approval asked only for read and
        // write.
        QVERIFY(!auth.hasScope(withAccess, "admin"));
        QCOMPARE(auth.authenticate(call(grant.value("refresh_token").toString())), ApiAuthenticator::Result::Refused);
        // An authorization code must not work as a bearer token either; it first has to be
        // exchanged.
        const QString code = codeOf(approve(m_id, {}));
        QCOMPARE(auth.authenticate(call(code)), ApiAuthenticator::Result::Refused);
    }

    void replacedKeyEndsEarlierTokens()
    {
        const QString tok = json(token({{"grant_type", "client_credentials"}})).value("access_token").toString();
        QVERIFY(m_server->validateAccessToken(tok).valid);
        // Works on the running server: tokens signed with the old key no longer match the new one.
        m_server->setJwtSecret(OAuth2Jwt::randomString(64));
        QVERIFY(!m_server->validateAccessToken(tok).valid);
    }

    void clientEndpointsNeedAdmin()
    {
        QString readerId, readerSecret;
        m_server->registerClient("Leser", {}, {"read"}, &readerId, &readerSecret);
        // The grant gives the client all its scopes, admin among them; this is what separates it
        // from the reader's token.
        const QString admin = json(token({{"grant_type", "client_credentials"}})).value("access_token").toString();
        const QString reader = json(m_server->handle(request("POST", "/oauth/token",
            form({{"grant_type", "client_credentials"}, {"client_id", readerId}, {"client_secret", readerSecret}}))))
            .value("access_token").toString();
        auto bearer = [](const QString &t) { return QMap<QString, QString>{{"authorization", "Bearer " + t}}; };

        // A missing or unreadable token gives 401. A valid one without the admin scope gives 403,
        // for reading the list as well as for deleting.
        QCOMPARE(m_server->handle(request("GET", "/oauth/clients")).statusCode, 401);
        QCOMPARE(m_server->handle(request("GET", "/oauth/clients", {}, bearer("garbage"))).statusCode, 401);
        QCOMPARE(m_server->handle(request("GET", "/oauth/clients", {}, bearer(reader))).statusCode, 403);
        QCOMPARE(m_server->handle(request("DELETE", "/oauth/clients/" + readerId, {}, bearer(reader))).statusCode, 403);

        const ApiResponse list = m_server->handle(request("GET", "/oauth/clients", {}, bearer(admin)));
        QCOMPARE(list.statusCode, 200);
        // The client from init() and the reader registered above.
        QCOMPARE(QJsonDocument::fromJson(list.body).array().size(), 2);
        QVERIFY(!list.body.contains(m_secret.toLatin1()));
        QVERIFY(!list.body.contains("secret"));

        // The path is accepted with a trailing slash. The two addresses show that a private scheme
        // and plain http on the loopback address can be registered.
        const ApiResponse made = m_server->handle(request("POST", "/oauth/clients/",
            "{\"name\":\"Neu\",\"redirect_uris\":[\"myapp://cb\",\"http://127.0.0.1:9000/cb\"],\"scopes\":[]}", bearer(admin)));
        QCOMPARE(made.statusCode, 201);
        const QJsonObject created = json(made);
        // An empty list of scopes falls back to "read".
        QCOMPARE(created.value("scopes").toArray(), QJsonArray({"read"}));
        // The secret is part of this answer, while the list of clients above must not show any.
        QCOMPARE(created.value("client_secret").toString().size(), 32);

        QCOMPARE(json(m_server->handle(request("POST", "/oauth/clients", "[1]", bearer(admin)))).value("error_description").toString(),
                 QString("JSON body required"));
        QCOMPARE(json(m_server->handle(request("POST", "/oauth/clients", "{\"name\":\"\"}", bearer(admin)))).value("error_description").toString(),
                 QString("name is required"));
        const ApiResponse bad = m_server->handle(request("POST", "/oauth/clients",
            "{\"name\":\"X\",\"redirect_uris\":[\"javascript:alert(1)\"]}", bearer(admin)));
        QCOMPARE(bad.statusCode, 400);
        QVERIFY(json(bad).value("error_description").toString().startsWith("Validation Error"));
        // The two from before and "Neu"; the three refused requests have added none.
        QCOMPARE(m_server->clients().size(), 3);

        QCOMPARE(m_server->handle(request("DELETE", "/oauth/clients/" + readerId, {}, bearer(admin))).statusCode, 200);
        // Deleting a client also ends the tokens it already holds.
        QVERIFY(!m_server->validateAccessToken(reader).valid);
        QCOMPARE(m_server->handle(request("DELETE", "/oauth/clients/" + readerId, {}, bearer(admin))).statusCode, 404);
        // Without an id the path names no client, so the answer concerns the endpoint and not a
        // missing client.
        QCOMPARE(json(m_server->handle(request("DELETE", "/oauth/clients/", {}, bearer(admin)))).value("error_description").toString(),
                 QString("Endpoint not found"));
    }

    void redirectUris_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<bool>("accepted");
        // Accepted are https, plain http on the own machine, and private schemes of apps.
        QTest::newRow("https") << "https://app.example/cb" << true;
        QTest::newRow("loopback http") << "http://127.0.0.1:8080/cb" << true;
        QTest::newRow("localhost http") << "http://localhost/cb" << true;
        QTest::newRow("private scheme") << "com.example.app:/cb" << true;
        // Over plain http to another host the code would travel unencrypted.
        QTest::newRow("remote http") << "http://app.example/cb" << false;
        // The host is fine here; the fragment alone makes the address unacceptable.
        QTest::newRow("fragment") << "https://app.example/cb#x" << false;
        QTest::newRow("relative") << "/cb" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,hi" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
    }
    void redirectUris()
    {
        QFETCH(QString, uri);
        QFETCH(bool, accepted);
        QCOMPARE(OAuth2Server::isAcceptableRedirectUri(uri), accepted);
        QString error;
        // Registration has to decide as the static check does, and an error text must be set
        // exactly when it refuses. Id and secret are not needed, hence the null pointers.
        QCOMPARE(m_server->registerClient("R", {uri}, {}, nullptr, nullptr, &error), accepted);
        QCOMPARE(error.isEmpty(), accepted);
    }

    void httpLayer()
    {
        const quint16 port = TestHttp::freePort();
        QVERIFY(m_server->start(port));
        // One request in two writes, sent by a python socket.
        const QString script = QStringLiteral(QUELMONT_TEST_DATA_DIR "/two_writes.py");
        QByteArray out;
        // The server must not answer before the rest of the request has arrived; it has to join
        // the two writes first.
        QCOMPARE(TestHttp::run(Python, {script, QString::number(port),
                                        form({{"grant_type", "client_credentials"}, {"client_id", m_id}, {"client_secret", m_secret}})},
                               &out), 0);
        const TestHttp::Answer two = TestHttp::parse(out);
        QCOMPARE(two.status, 200);
        QVERIFY(QJsonDocument::fromJson(two.body).object().contains("access_token"));

        // The body is complete and its length is stated correctly, so 413 can only be about its
        // size.
        const QByteArray big(70000, 'a');
        const TestHttp::Answer tooBig = TestHttp::exchange(port, {"POST /oauth/token HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                                                  + QByteArray::number(big.size()) + "\r\n\r\n" + big});
        QCOMPARE(tooBig.status, 413);
        // The head has a limit of its own: 17000 bytes in one header are refused although there is
        // no body.
        const TestHttp::Answer hugeHead = TestHttp::exchange(port, {"GET /oauth/clients HTTP/1.1\r\nHost: x\r\nX-Pad: "
                                                                    + QByteArray(17000, 'b') + "\r\n\r\n"});
        QCOMPARE(hugeHead.status, 413);
        // Paths are compared with regard to case, so "Token" is unknown. Error answers carry a
        // request id too.
        const TestHttp::Answer unknown = TestHttp::get(port, "/oauth/Token");
        QCOMPARE(unknown.status, 404);
        QVERIFY(unknown.headers.value("x-request-id").startsWith("oauth_"));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestOAuth2Server)
#include "TestOAuth2Server.moc"
