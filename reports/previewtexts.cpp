/*
 * Builds the preview's texts by looking up keys through T, each with an English default.
 */
#include "reports/previewtexts.h"

#include "core/translate.h"

QString PreviewText(PreviewItem item)
{
    // Indexed by the enum's value, so the order must match PreviewItem entry for entry:
    // FitInWindow is 6, which gives the key pinfomenu#6 and "Fit in Window". An item added without
    // its default here would read past the end.
    static const char *const defaults[] = {
        "File",          "Print",           "Exit",
        "View",          "Zoom In",         "Zoom Out",
        "Fit in Window", "First Page",      "Previous Page",
        "Next Page",     "Last Page",       "Print Some Pages",
        "Print Current Page", "Print range", "Please specify the pages to print:",
        "OK",            "Cancel",
    };
    const int i = int(item);
    return T(QStringLiteral("pinfomenu#%1").arg(i), QString::fromLatin1(defaults[i]));
}

QString PreviewCaption()
{
    return T(QStringLiteral("previewreport"), QStringLiteral("Print preview"));
}

QString PageIndicator(int page, int pageCount)
{
    return T(QStringLiteral("pagenp"), QStringLiteral("Page")) + QLatin1Char(' ')
           + QString::number(page) + QLatin1Char(' ') + T(QStringLiteral("of"), QStringLiteral("of"))
           + QLatin1Char(' ') + QString::number(pageCount);
}

QString PageFooter(int page)
{
    // The key differs from the page indicator's, so the two can be translated separately.
    return T(QStringLiteral("pagen"), QStringLiteral("Page")) + QStringLiteral(" : ")
           + QString::number(page);
}
