#pragma once

#include <QString>

// The phone dashboard the server hands out at "/mobile": one German HTML
// page with inline style and script that reads the version 1 lists.
namespace MobileDashboardPage {

// The page with the base URL and the key put into its script as JSON
// string literals ("</" written "<\/"), so neither can end the script or
// change its code. An empty key makes the page send no key header.
QString render(const QString &apiBase, const QString &apiKey);

// text as a JavaScript string literal that is safe inside a <script>.
QString scriptString(const QString &text);

} // namespace MobileDashboardPage
