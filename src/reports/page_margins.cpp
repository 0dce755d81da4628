/*
 * Reads the four margin settings, putting the default in place of empty ones, and parses them onto
 * a page setup.
 */
#include "reports/page_margins.h"

#include "platform/registry.h"

namespace pelmora::reports {

QString PageMarginText(const QString& setting) {
    const QString text = platform::ReadRegSetting(setting);
    return text.isEmpty() ? kDefaultPageMargin : text;
}

void ApplyStoredPageMargins(PageSetup& page) {
    double* sides[] = {&page.margins.top, &page.margins.left, &page.margins.right,
                       &page.margins.bottom};
    for (size_t i = 0; i < kPageMarginSettings.size(); ++i) {
        bool ok = false;
        // For example " 0.5 " gives 0.5, "abc" gives the default 0.15, and "-1" parses but is
        // skipped below.
        double inches = PageMarginText(kPageMarginSettings[i]).trimmed().toDouble(&ok);
        if (!ok) inches = kDefaultPageMargin.toDouble();
        if (inches >= 0) *sides[i] = inches;
    }
}

}  // namespace pelmora::reports
